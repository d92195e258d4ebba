#include "KitEditorNotesPopup.h"

#include "Palette.h"

// A plain stand-in of the notes popup, of its final size.

KitEditor::NotesPopup::NotesPopup (KitProcessor& processorToUse)
    : processor (processorToUse)
{
    setLookAndFeel (&lookAndFeel);
    setSize (580, 266 + 28 * (int) processor.kit().pads.size());
}

KitEditor::NotesPopup::~NotesPopup() { setLookAndFeel (nullptr); }

void KitEditor::NotesPopup::paint (juce::Graphics& g)
{
    g.setColour (Palette::text);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("NOTES FOR EACH SOUND", getLocalBounds().reduced (12, 10), juce::Justification::topLeft, true);
}

void KitEditor::NotesPopup::resized() {}

void KitEditor::NotesPopup::timerCallback() {}
