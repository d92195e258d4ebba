#include "ToggleListPopup.h"

#include "EditorFocus.h"
#include "Palette.h"

ToggleListPopup::ToggleListPopup (juce::AudioProcessorValueTreeState& state, const juce::String& title,
                                  const std::vector<ToggleSpec>& rows, const juce::String& note)
{
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (titleLabel);

    for (const auto& row : rows)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (row.label);
        addAndMakeVisible (*toggle);

        if (row.paramID != nullptr && state.getParameter (row.paramID) != nullptr)
            attachments.push_back (
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, row.paramID, *toggle));

        toggles.push_back (std::move (toggle));
    }

    noteLabel.setText (note, juce::dontSendNotification);
    noteLabel.setFont (juce::Font (11.0f, juce::Font::plain));
    noteLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (noteLabel);

    const auto size = sizeFor ((int) rows.size(), note);
    setSize (size.x, size.y);
    EditorFocus::leaveKeysToHost (*this);
}

ToggleListPopup::~ToggleListPopup()
{
    setLookAndFeel (nullptr);
    attachments.clear();
    toggles.clear();
}

juce::Point<int> ToggleListPopup::sizeFor (int numRows, const juce::String& note)
{
    if (note.isEmpty())
        return { 190, 26 * numRows + 34 };

    const auto lines = juce::jmax (1, (note.length() + 41) / 42);
    return { 280, 26 * numRows + 42 + 15 * lines };
}

void ToggleListPopup::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (juce::jmin (8, area.getWidth()));
    area.removeFromRight (juce::jmin (8, area.getWidth()));
    area.removeFromTop (juce::jmin (6, area.getHeight()));
    area.removeFromBottom (juce::jmin (6, area.getHeight()));

    titleLabel.setBounds (area.removeFromTop (22));

    for (auto& toggle : toggles)
        toggle->setBounds (area.removeFromTop (26));

    area.removeFromTop (6);
    noteLabel.setBounds (area);
}
