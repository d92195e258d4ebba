#include "processor/KitProcessor.h"
#include "support/StateSnapshot.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    using Snapshot = thrumwell_test::StateSnapshot;

    /** A knob drag as the window's attachments make it: one gesture, several values. */
    void drag (KitProcessor& p, const char* id, std::initializer_list<float> values)
    {
        auto* parameter = p.state.getParameter (id);
        parameter->beginChangeGesture();
        for (auto value : values)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }

    /** What the host does: values with no gesture. */
    void automate (KitProcessor& p, const char* id, float value)
    {
        auto* parameter = p.state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float valueOf (KitProcessor& p, const char* id) { return p.state.getRawParameterValue (id)->load(); }

    class EditHistoryTest : public ::testing::Test
    {
    protected:
        ~EditHistoryTest() override { thrumwell_test::clearTemporaryHome(); }

        KitProcessor processor;
        EditHistory& history = processor.editHistory();
    };

    struct ActionCase
    {
        const char* label;
        const char* stepName;
        std::function<void (KitProcessor&)> action;
    };

    class WindowAction : public ::testing::TestWithParam<ActionCase>
    {
    protected:
        ~WindowAction() override { thrumwell_test::clearTemporaryHome(); }
    };
} // namespace

TEST_F (EditHistoryTest, AKnobGestureIsOneStepNamedAfterItsParameter)
{
    drag (processor, "kickDecay", { 400.0f, 500.0f, 650.0f });
    drag (processor, "snareTune", { 3.0f });

    ASSERT_TRUE (history.canUndo());
    EXPECT_EQ (history.undoName(), "Snare Tune");
    EXPECT_FALSE (history.canRedo());

    history.undo();
    EXPECT_EQ (valueOf (processor, "snareTune"), 0.0f);
    EXPECT_EQ (history.undoName(), "Kick Decay");
    EXPECT_EQ (history.redoName(), "Snare Tune");

    history.undo();
    EXPECT_EQ (valueOf (processor, "kickDecay"), 380.0f) << "the whole drag is taken back at once";
    EXPECT_FALSE (history.canUndo());

    history.redo();
    history.redo();
    EXPECT_EQ (valueOf (processor, "kickDecay"), 650.0f);
    EXPECT_EQ (valueOf (processor, "snareTune"), 3.0f);

    drag (processor, "snareTune", { 3.0f });
    EXPECT_EQ (history.undoName(), "Snare Tune") << "a gesture that changed nothing is no step";
}

TEST_F (EditHistoryTest, HostChangesNeverEnterAndAreLeftAloneByUndo)
{
    drag (processor, "kickTune", { 60.0f });
    automate (processor, "clapDecay", 900.0f);
    automate (processor, morphParameterID, 40.0f);

    EXPECT_EQ (history.undoName(), "Kick Tune");
    history.undo();
    EXPECT_EQ (valueOf (processor, "kickTune"), 50.0f);
    EXPECT_EQ (valueOf (processor, "clapDecay"), 900.0f);
    EXPECT_FALSE (history.canUndo());
}

TEST_F (EditHistoryTest, ARestoredStateClearsTheHistory)
{
    drag (processor, "kickTune", { 60.0f });
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
}

TEST_F (EditHistoryTest, KeepsAtLeastAHundredSteps)
{
    for (int i = 0; i < 150; ++i)
        drag (processor, "kickDecay", { 100.0f + (float) i });

    int undone = 0;
    while (history.canUndo())
    {
        history.undo();
        ++undone;
    }

    EXPECT_EQ (undone, 150);
    EXPECT_EQ (valueOf (processor, "kickDecay"), 380.0f);
}

TEST_F (EditHistoryTest, ALearningRunIsOneStepOfTheNoteMapOnly)
{
    const auto before = processor.notesForSound (2);
    processor.setLearnTarget (2);

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 71, (juce::uint8) 100), 1);
    processor.prepareToPlay (48000.0, 64);
    processor.processBlock (buffer, midi);

    drag (processor, "kickTune", { 70.0f }); // a knob turned while learning is a step of its own
    processor.setLearnTarget (-1);

    EXPECT_EQ (history.undoName(), "Learn Clap Notes");
    history.undo();
    EXPECT_EQ (processor.notesForSound (2), before);
    EXPECT_EQ (valueOf (processor, "kickTune"), 70.0f);
    EXPECT_EQ (history.undoName(), "Kick Tune");
}

TEST_P (WindowAction, IsOneStepThatUndoAndRedoTakeBackAndForth)
{
    KitProcessor processor;
    auto& history = processor.editHistory();
    processor.presetManager.loadPreset ("Factory/Jungle");
    automate (processor, "kickTune", 45.0f);
    processor.getNoteMap().clear (1);
    history.clear();

    const Snapshot before (processor);
    const auto slotsBefore = processor.kitSlots().getState();

    GetParam().action (processor);

    const Snapshot after (processor);
    const auto slotsAfter = processor.kitSlots().getState();
    ASSERT_TRUE (before != after || ! (slotsBefore == slotsAfter)) << "the action changes something";
    EXPECT_EQ (history.undoName(), GetParam().stepName);

    history.undo();
    EXPECT_EQ (Snapshot (processor).differenceFrom (before), "");
    EXPECT_TRUE (processor.kitSlots().getState() == slotsBefore);
    EXPECT_FALSE (history.canUndo()) << "exactly one step";

    history.redo();
    EXPECT_EQ (Snapshot (processor).differenceFrom (after), "");
    EXPECT_TRUE (processor.kitSlots().getState() == slotsAfter);
}

INSTANTIATE_TEST_SUITE_P (
    Steps, WindowAction,
    ::testing::Values (ActionCase { "PresetLoad", "Load 909 Machine",
                                    [] (KitProcessor& p) { p.presetManager.loadPreset ("Factory/909 Machine"); } },
                       ActionCase { "NextPreset", "Load Organic Living",
                                    [] (KitProcessor& p) { p.presetManager.loadNext(); } },
                       ActionCase { "Init", "Init", [] (KitProcessor& p) { p.presetManager.loadInit(); } },
                       ActionCase { "SelectB", "Select B",
                                    [] (KitProcessor& p)
                                    {
                                        p.selectSlot (KitSlots::slotB);
                                        drag (p, "kickTune", { 99.0f });
                                        p.editHistory().undo();
                                    } },
                       ActionCase { "CopyAToB", "Copy A to B", [] (KitProcessor& p) { p.copySlotAToB(); } },
                       ActionCase { "Mute", "Snare Mute", [] (KitProcessor& p) { drag (p, "snareMute", { 1.0f }); } },
                       ActionCase { "ClearNotes", "Clear Kick Notes", [] (KitProcessor& p) { p.clearNotes (0); } },
                       ActionCase { "ResetNotes", "Reset Notes", [] (KitProcessor& p) { p.resetNotesToDefaults(); } },
                       ActionCase { "KeysSound", "Keys Sound", [] (KitProcessor& p) { p.setKeysPad (3); } },
                       ActionCase { "KeysRoot", "Keys Root", [] (KitProcessor& p) { p.setKeysRoot (48); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (EditHistoryTest, SelectingASlotIsHeardAsACompare)
{
    drag (processor, "kickTune", { 44.0f });
    processor.selectSlot (KitSlots::slotB);
    EXPECT_EQ (valueOf (processor, morphParameterID), 100.0f) << "from Morph resting on A to B";

    drag (processor, "kickTune", { 88.0f });
    processor.selectSlot (KitSlots::slotA);
    EXPECT_EQ (valueOf (processor, morphParameterID), 0.0f);
    EXPECT_EQ (processor.playedKit().kickTune, 44.0f);

    automate (processor, morphParameterID, 30.0f);
    processor.selectSlot (KitSlots::slotB);
    EXPECT_EQ (valueOf (processor, morphParameterID), 30.0f) << "a Morph in between stays";

    history.undo();
    EXPECT_EQ (processor.kitSlots().selected(), KitSlots::slotA);
    EXPECT_EQ (valueOf (processor, "kickTune"), 44.0f);
}
