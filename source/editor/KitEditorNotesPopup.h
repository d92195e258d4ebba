#pragma once

#include "KitEditor.h"

/** The call-out that edits the note map, Keys mode and note learn, straight on the processor. */
class KitEditor::NotesPopup : public juce::Component, private juce::Timer
{
public:
    explicit NotesPopup (KitProcessor& processor);
    ~NotesPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KitProcessor& processor;
    DrumLookAndFeel lookAndFeel;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotesPopup)
};
