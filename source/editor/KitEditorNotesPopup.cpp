#include "KitEditorNotesPopup.h"

#include "EditorFocus.h"
#include "NoteText.h"
#include "Palette.h"

namespace
{
    void fillWithNotes (juce::ComboBox& box)
    {
        for (int note = 0; note < 128; ++note)
            box.addItem (NoteText::noteName (note) + "  (FL " + NoteText::flNoteName (note) + ")", note + 1);
    }

    void setUpLabel (juce::Label& label, const juce::String& text, juce::Font font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
    }
} // namespace

KitEditor::NotesPopup::NotesPopup (KitProcessor& processorToUse)
    : processor (processorToUse)
{
    setLookAndFeel (&lookAndFeel);

    const juce::Font title (12.0f, juce::Font::bold), plain (11.0f, juce::Font::plain);

    setUpLabel (keysTitle, "KEYS: play one sound in tune across the keyboard", title);
    keysTitle.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (keysTitle);

    setUpLabel (keysHelp,
                "Inside this range the chosen sound plays in tune (the root note is its own pitch), instead of what "
                "those notes normally play.",
                plain);
    addAndMakeVisible (keysHelp);
    keysHelp.setJustificationType (juce::Justification::topLeft);
    keysHelp.setMinimumHorizontalScale (1.0f); // wrap onto two lines rather than squash into one

    const auto& pads = processor.kit().pads;
    keysPadBox.addItem ("Off", 1);
    for (int i = 0; i < (int) pads.size(); ++i)
        keysPadBox.addItem (pads[(size_t) i].name, i + 2);
    keysPadBox.onChange = [this] { processor.setKeysPad (keysPadBox.getSelectedId() - 2); };
    addAndMakeVisible (keysPadBox);

    for (auto* box : { &fromBox, &toBox, &rootBox })
    {
        fillWithNotes (*box);
        addAndMakeVisible (*box);
    }
    fromBox.onChange = [this] { processor.setKeysLow (fromBox.getSelectedId() - 1); };
    toBox.onChange = [this] { processor.setKeysHigh (toBox.getSelectedId() - 1); };
    rootBox.onChange = [this] { processor.setKeysRoot (rootBox.getSelectedId() - 1); };

    setUpLabel (fromLabel, "From", plain);
    setUpLabel (toLabel, "to", plain);
    setUpLabel (rootLabel, "Root", plain);
    addAndMakeVisible (fromLabel);
    addAndMakeVisible (toLabel);
    addAndMakeVisible (rootLabel);

    setUpLabel (notesTitle, "NOTES FOR EACH SOUND", title);
    notesTitle.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (notesTitle);

    setUpLabel (notesHelp,
                "Learn, then play notes on your keyboard or pads: each one is added to that sound (and taken off any "
                "other). Notes are saved with your project, not with presets.",
                plain);
    addAndMakeVisible (notesHelp);
    notesHelp.setJustificationType (juce::Justification::topLeft);
    notesHelp.setMinimumHorizontalScale (1.0f);

    for (int i = 0; i < (int) pads.size(); ++i)
    {
        auto row = std::make_unique<NotesRow>();
        setUpLabel (row->nameLabel, pads[(size_t) i].name, title);
        row->nameLabel.setColour (juce::Label::textColourId, pads[(size_t) i].colour);
        row->notesLabel.setFont (juce::Font (11.5f, juce::Font::plain));
        row->notesLabel.setColour (juce::Label::textColourId, Palette::text);
        row->learnButton.setClickingTogglesState (true);
        row->learnButton.setColour (juce::TextButton::buttonOnColourId, Palette::red);

        auto& learn = row->learnButton;
        learn.onClick = [this, i, &learn]
        {
            processor.setLearnTarget (learn.getToggleState() ? i : -1);
            refresh();
        };
        row->clearButton.onClick = [this, i] { processor.clearNotes (i); };

        addAndMakeVisible (row->nameLabel);
        addAndMakeVisible (row->notesLabel);
        addAndMakeVisible (row->learnButton);
        addAndMakeVisible (row->clearButton);
        rows.push_back (std::move (row));
    }

    resetButton.setTooltip ("Back to the plugin's own note layout, with Keys off");
    resetButton.onClick = [this]
    {
        processor.setLearnTarget (-1);
        processor.resetNotesToDefaults();
    };
    saveDefaultButton.setTooltip ("New copies of the plugin start with these notes and Keys settings");
    saveDefaultButton.onClick = [this] { saveDefault(); };
    addAndMakeVisible (resetButton);
    addAndMakeVisible (saveDefaultButton);

    statusLabel.setFont (plain);
    addAndMakeVisible (statusLabel);

    setSize (580, 266 + 28 * (int) pads.size());
    EditorFocus::leaveKeysToHost (*this);
    refresh();
    startTimerHz (15);
}

KitEditor::NotesPopup::~NotesPopup()
{
    stopTimer();
    processor.setLearnTarget (-1); // learning ends when the popup closes
    setLookAndFeel (nullptr);
}

void KitEditor::NotesPopup::refresh()
{
    lastNotesVersion = processor.getNotesVersion();
    lastLearnTarget = processor.getLearnTarget();

    const auto keysPad = processor.getKeysPad();
    keysPadBox.setSelectedId (keysPad + 2, juce::dontSendNotification);
    fromBox.setSelectedId (processor.getKeysLow() + 1, juce::dontSendNotification);
    toBox.setSelectedId (processor.getKeysHigh() + 1, juce::dontSendNotification);
    rootBox.setSelectedId (processor.getKeysRoot() + 1, juce::dontSendNotification);

    for (auto* box : { &fromBox, &toBox, &rootBox })
        box->setEnabled (keysPad >= 0);

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        auto& row = *rows[(size_t) i];
        row.notesLabel.setText (NoteText::formatNoteList (processor.notesForSound (i), 6), juce::dontSendNotification);
        row.learnButton.setToggleState (i == lastLearnTarget, juce::dontSendNotification);
    }
}

void KitEditor::NotesPopup::saveDefault()
{
    if (processor.saveDefaultNotes())
        statusLabel.setText ("Saved: new copies will start with this layout", juce::dontSendNotification);
    else
        statusLabel.setText ("Couldn't save " + processor.defaultNotesFile().getFullPathName(),
                             juce::dontSendNotification);
}

void KitEditor::NotesPopup::paint (juce::Graphics& g) { g.fillAll (Palette::panel); }

void KitEditor::NotesPopup::resized()
{
    auto area = getLocalBounds().reduced (12, 10);
    const auto take = [&area] (int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); };

    keysTitle.setBounds (take (20));
    keysHelp.setBounds (take (30));

    auto keys = take (28);
    keysPadBox.setBounds (keys.removeFromLeft (130));
    keys.removeFromLeft (10);
    fromLabel.setBounds (keys.removeFromLeft (36));
    fromBox.setBounds (keys.removeFromLeft (110));
    toLabel.setBounds (keys.removeFromLeft (22));
    toBox.setBounds (keys.removeFromLeft (110));
    keys.removeFromLeft (8);
    rootLabel.setBounds (keys.removeFromLeft (36));
    rootBox.setBounds (keys);

    take (16);
    notesTitle.setBounds (take (20));
    notesHelp.setBounds (take (30));

    for (auto& row : rows)
    {
        auto band = take (28).withTrimmedTop (2);
        band = band.withHeight (juce::jmin (24, band.getHeight()));
        row->nameLabel.setBounds (band.removeFromLeft (110));
        row->clearButton.setBounds (band.removeFromRight (56));
        band.removeFromRight (6);
        row->learnButton.setBounds (band.removeFromRight (64));
        row->notesLabel.setBounds (band.reduced (4, 0));
    }

    take (10);
    auto buttons = take (28);
    resetButton.setBounds (buttons.removeFromLeft (150));
    buttons.removeFromLeft (8);
    saveDefaultButton.setBounds (buttons.removeFromLeft (juce::jmin (200, buttons.getWidth())));

    statusLabel.setBounds (take (22));
}

void KitEditor::NotesPopup::timerCallback()
{
    if (processor.getNotesVersion() == lastNotesVersion && processor.getLearnTarget() == lastLearnTarget)
        return;

    refresh();
}
