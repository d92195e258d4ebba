#include "EditorTestSupport.h"
#include "editor/KitEditorPad.h"
#include "editor/KitEditorWaveView.h"
#include "editor/ToggleListPopup.h"

#include <gtest/gtest.h>

using thrumwell_test::EditorFixture;

namespace
{
    void setParameter (KitProcessor& processor, const char* id, float normalised)
    {
        processor.state.getParameter (id)->setValueNotifyingHost (normalised);
    }

    /** Plays one note through the processor's block processing, as a host does. */
    void playNote (KitProcessor& processor, int note)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
    }

    class KitEditorTimer : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            f.processor.setRateAndBufferSizeDetails (44100.0, 256);
            f.processor.prepareToPlay (44100.0, 256);
            editor().runTimerTick();
        }

        KitEditor& editor() { return *f.editor; }

        EditorFixture f;
    };
} // namespace

TEST_F (KitEditorTimer, RendersTheWaveViewOnceAfterEachParameterMove)
{
    EXPECT_EQ (editor().getWaveRenderCount(), 1); // the first tick renders the selected sound
    EXPECT_EQ (editor().getWaveView().soundName, "Kick");
    EXPECT_GT (editor().getWaveView().dryMs, 0.0);

    editor().runTimerTick();
    editor().runTimerTick();
    EXPECT_EQ (editor().getWaveRenderCount(), 1);

    // A parameter of another sound counts too, and so does the last parameter in the list.
    for (auto* id : { "snareTune", "kickDecay", "openHatLivEnv", "output" })
    {
        const auto before = editor().getWaveRenderCount();
        auto* parameter = f.processor.state.getParameter (id);
        setParameter (f.processor, id, parameter->getValue() > 0.5f ? 0.1f : 0.9f);
        editor().runTimerTick();
        editor().runTimerTick();
        EXPECT_EQ (editor().getWaveRenderCount(), before + 1) << id;
    }
}

TEST_F (KitEditorTimer, RendersAgainAfterAResizeAndForANewSelection)
{
    const auto before = editor().getWaveRenderCount();
    editor().resized();
    editor().runTimerTick();
    EXPECT_EQ (editor().getWaveRenderCount(), before + 1);

    editor().selectSound (2);
    EXPECT_EQ (editor().getWaveRenderCount(), before + 1); // not in selectSound itself
    editor().runTimerTick();
    editor().runTimerTick();
    EXPECT_EQ (editor().getWaveRenderCount(), before + 2);
    EXPECT_EQ (editor().getWaveView().soundName, "Clap");
}

TEST (KitEditorTimerOpening, NotesPlayedBeforeTheWindowOpensDoNotFlashThePads)
{
    KitProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);
    playNote (processor, 36);
    playNote (processor, 38);
    ASSERT_EQ (processor.hitCount (0), 1);

    std::unique_ptr<KitEditor> editor (dynamic_cast<KitEditor*> (processor.createEditorIfNeeded()));
    editor->runTimerTick();
    for (int i = 0; i < editor->getNumPads(); ++i)
        EXPECT_EQ (editor->getPad (i).flash, 0.0f) << i;

    // The next hit flashes its pad, which then fades over ten ticks.
    playNote (processor, 38);
    editor->runTimerTick();
    EXPECT_EQ (editor->getPad (1).flash, 1.0f);
    EXPECT_EQ (editor->getPad (0).flash, 0.0f);

    for (int tick = 0; tick < 10; ++tick)
        editor->runTimerTick();
    EXPECT_EQ (editor->getPad (1).flash, 0.0f);

    processor.editorBeingDeleted (editor.get());
}

TEST_F (KitEditorTimer, LightsOutputsForAnyOwnOutputAndMarksPadsWhoseBusIsOff)
{
    EXPECT_FALSE (editor().getOutputsButton().getToggleState());

    setParameter (f.processor, "reverbOwnOut", 1.0f);
    editor().runTimerTick();
    EXPECT_TRUE (editor().getOutputsButton().getToggleState());
    for (int i = 0; i < editor().getNumPads(); ++i)
        EXPECT_FALSE (editor().getPad (i).ownOut);

    setParameter (f.processor, "reverbOwnOut", 0.0f);
    setParameter (f.processor, "snareOwnOut", 1.0f);
    ASSERT_TRUE (f.processor.getBus (false, 2)->enable (false));
    editor().runTimerTick();
    EXPECT_TRUE (editor().getOutputsButton().getToggleState());
    EXPECT_TRUE (editor().getPad (1).ownOut);
    EXPECT_FALSE (editor().getPad (1).outputLive);

    setParameter (f.processor, "snareOwnOut", 0.0f);
    editor().runTimerTick();
    EXPECT_FALSE (editor().getOutputsButton().getToggleState());
}

TEST_F (KitEditorTimer, FollowsTheNoteMapLearnAndKeysMode)
{
    EXPECT_FALSE (editor().getNotesButton().getToggleState());
    const auto before = editor().getPad (2).noteText;

    f.processor.clearNotes (2);
    editor().runTimerTick();
    EXPECT_EQ (editor().getPad (2).noteText, "No notes");
    EXPECT_NE (before, "No notes");
    EXPECT_EQ (editor().getPad (2).getTooltip(), "Click to play and edit. No MIDI notes play it (see Notes...)");
    EXPECT_TRUE (editor().getPad (0).getTooltip().startsWith ("Click to play and edit. MIDI notes: "));

    f.processor.setLearnTarget (3);
    editor().runTimerTick();
    EXPECT_TRUE (editor().getPad (3).learning);
    EXPECT_FALSE (editor().getPad (2).learning);

    f.processor.setKeysPad (0);
    editor().runTimerTick();
    EXPECT_TRUE (editor().getNotesButton().getToggleState());
}

TEST_F (KitEditorTimer, OutputsPopupListsEveryOwnOutputAndTheReverb)
{
    auto popup = editor().createOutputsPopup();
    auto* list = dynamic_cast<ToggleListPopup*> (popup.get());
    ASSERT_NE (list, nullptr);

    EXPECT_EQ (list->getTitleLabel().getText(), "Own output for:");
    juce::StringArray labels;
    for (auto& toggle : list->getToggles())
        labels.add (toggle->getButtonText());
    EXPECT_EQ (labels, juce::StringArray ({ "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" }));
    EXPECT_TRUE (list->getNoteLabel().getText().startsWith ("Anything left off plays through Main."));
    EXPECT_TRUE (list->getNoteLabel().getText().contains ("(named after the drum)"));
    EXPECT_EQ (list->getWidth(), 280);

    list->getToggles()[5]->setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (f.processor.state.getParameter ("reverbOwnOut")->getValue(), 0.5f);
}

TEST_F (KitEditorTimer, HeaderButtonsOpenTheirPopupsInCallOutBoxes)
{
    // Inside the window, so that they follow its zoom.
    auto countCallOuts = [this]
    {
        auto n = 0;
        for (auto* child : editor().getContent().getChildren())
            n += dynamic_cast<juce::CallOutBox*> (child) != nullptr ? 1 : 0;
        return n;
    };

    editor().getOutputsButton().triggerClick();
    thrumwell_test::pumpMessages (50);
    EXPECT_EQ (countCallOuts(), 1);

    thrumwell_test::dismissAllPopups();
    EXPECT_EQ (countCallOuts(), 0);

    editor().getNotesButton().triggerClick();
    thrumwell_test::pumpMessages (50);
    EXPECT_EQ (countCallOuts(), 1);
}
