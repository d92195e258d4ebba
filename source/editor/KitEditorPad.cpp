#include "KitEditorPad.h"

#include "Palette.h"

// A plain stand-in of the pad: it plays, selects, mutes and shows its name and note text.

KitEditor::Pad::Pad (int indexToUse, const PadInfo& info, const juce::String&,
                     juce::AudioProcessorValueTreeState& state, std::function<void (int)> press,
                     std::function<void (int)> release)
    : index (indexToUse),
      name (info.name),
      colour (info.colour),
      defaultNote (info.defaultNote),
      muteParamID (info.muteParamID),
      ownOutParamID (info.ownOutParamID),
      page (info.page),
      noteText (KitEditor::noteLabel (info.defaultNote)),
      onPress (std::move (press)),
      onRelease (std::move (release))
{
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonOnColourId, Palette::red);
    addAndMakeVisible (muteButton);

    if (muteParamID != nullptr && state.getParameter (muteParamID) != nullptr)
        muteAttachment =
            std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, muteParamID, muteButton);
}

KitEditor::Pad::~Pad() = default;

void KitEditor::Pad::setNoteInfo (const juce::String& summary, const juce::String& detail, bool isLearning)
{
    if (summary != noteText || isLearning != learning)
    {
        noteText = summary;
        learning = isLearning;
        repaint();
    }

    setTooltip ("Click to play and edit. " + detail);
}

void KitEditor::Pad::mouseDown (const juce::MouseEvent&)
{
    if (onPress)
        onPress (index);
}

void KitEditor::Pad::mouseUp (const juce::MouseEvent&)
{
    if (onRelease)
        onRelease (index);
}

void KitEditor::Pad::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (Palette::panel.interpolatedWith (colour, 0.08f + 0.45f * flash));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (selected ? colour : Palette::outline);
    g.drawRoundedRectangle (r, 6.0f, selected ? 2.0f : 1.0f);
    g.setColour (Palette::text);
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    g.drawText (name, getLocalBounds().removeFromTop (getHeight() * 6 / 10), juce::Justification::centredBottom, true);
    g.setColour (Palette::textDim);
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText (noteText, getLocalBounds().withTrimmedTop (getHeight() * 62 / 100), juce::Justification::centredTop,
                true);
}

void KitEditor::Pad::resized() { muteButton.setBounds (getWidth() - 30, 12, 22, 20); }
