#pragma once

#include "KitEditor.h"

#include <memory>
#include <vector>

/** The call-out that edits the note map, Keys mode and note learn, straight on the processor.

    It keeps no copy of the map: every change goes to the processor, and a 15 Hz poll of the
    processor's notes version and learn target redraws it, so notes learnt from MIDI show up
    while it is open. Closing it ends note learn. Message thread only. */
class KitEditor::NotesPopup : public juce::Component, private juce::Timer
{
public:
    explicit NotesPopup (KitProcessor& processor);
    ~NotesPopup() override;

    /** Reloads every control from the processor. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One sound's line: its name, its notes, and the Learn and Clear buttons. */
    struct NotesRow
    {
        juce::Label nameLabel, notesLabel;
        juce::TextButton learnButton { "Learn" }, clearButton { "Clear" };
    };

    // The controls, for the tests.
    juce::ComboBox& getKeysPadBox() noexcept { return keysPadBox; }
    juce::ComboBox& getFromBox() noexcept { return fromBox; }
    juce::ComboBox& getToBox() noexcept { return toBox; }
    juce::ComboBox& getRootBox() noexcept { return rootBox; }
    NotesRow& getRow (int sound) { return *rows[(size_t) sound]; }
    int getNumRows() const noexcept { return (int) rows.size(); }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getSaveDefaultButton() noexcept { return saveDefaultButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getKeysTitle() noexcept { return keysTitle; }
    juce::Label& getKeysHelp() noexcept { return keysHelp; }
    juce::Label& getFromLabel() noexcept { return fromLabel; }
    juce::Label& getToLabel() noexcept { return toLabel; }
    juce::Label& getRootLabel() noexcept { return rootLabel; }
    juce::Label& getNotesTitle() noexcept { return notesTitle; }
    juce::Label& getNotesHelp() noexcept { return notesHelp; }
    void runTimerTick() { timerCallback(); }

private:
    KitProcessor& processor;
    DrumLookAndFeel lookAndFeel;
    juce::Label keysTitle, keysHelp, fromLabel, toLabel, rootLabel, notesTitle, notesHelp, statusLabel;
    juce::ComboBox keysPadBox, fromBox, toBox, rootBox;
    std::vector<std::unique_ptr<NotesRow>> rows;
    juce::TextButton resetButton { "Reset to defaults" };
    juce::TextButton saveDefaultButton { "Use as default for new copies" };
    int lastNotesVersion = -1;
    int lastLearnTarget = -2;

    void timerCallback() override;
    void saveDefault();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotesPopup)
};
