#include "RecordingEngine.h"
#include "processor/KitProcessor.h"
#include "sequencer/StarterPatterns.h"
#include "support/StateSnapshot.h"

#include <gtest/gtest.h>

namespace
{
    using Call = RecordingEngine::Call;
    constexpr double sampleRate = 44100.0;

    /** A host transport: playing from `ppq` at `bpm`, moved on by the test after each block. */
    struct MovingPlayHead : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setTimeInSamples ((juce::int64) std::llround (ppq * 60.0 / bpm * sampleRate));
            return info;
        }

        bool playing = true;
        double ppq = 0.0, bpm = 120.0;
    };

    struct Hit
    {
        juce::int64 sample;
        int sound;
        float velocity;
    };

    class SequencerPlayback : public ::testing::Test
    {
    protected:
        SequencerPlayback()
        {
            auto recording = std::make_unique<RecordingEngine>();
            engine = recording.get();
            processor.replaceEngine (std::move (recording));
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (sampleRate, 512);
            engine->clearLog();
        }

        ~SequencerPlayback() override { processor.setPlayHead (nullptr); }

        /** Plays `numSamples` in blocks of `blockSize`, the transport moving on at its tempo. */
        void play (int numSamples, int blockSize, const juce::MidiBuffer& midiInFirstBlock = {})
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);

            for (int done = 0; done < numSamples; done += blockSize)
            {
                juce::MidiBuffer midi;
                if (done == 0)
                    midi = midiInFirstBlock;

                const auto n = std::min (blockSize, numSamples - done);
                buffer.setSize (buffer.getNumChannels(), n, false, false, true);
                processor.processBlock (buffer, midi);
                if (playHead.playing)
                    playHead.ppq += n * playHead.bpm / (60.0 * sampleRate);
            }
        }

        std::vector<Hit> hits() const
        {
            std::vector<Hit> result;
            for (const auto& e : engine->eventsOf (Call::trigger))
                result.push_back ({ e.renderedBefore, e.sound, e.velocity });
            return result;
        }

        void setParameter (const char* id, float value)
        {
            auto* parameter = processor.state.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        /** Pattern A: a kick on the first step, an accented snare on the fifth. */
        void useSimplePattern()
        {
            Pattern pattern;
            pattern.normalVelocity = 90;
            pattern.at (0, 0).on = true;
            pattern.at (1, 4) = { true, true, Step::always };
            processor.getPatternStore().setPattern (0, pattern);
        }

        MovingPlayHead playHead;
        KitProcessor processor;
        RecordingEngine* engine = nullptr;
    };
} // namespace

TEST_F (SequencerPlayback, IsOffByDefaultAndPlaysNothingWhileTheHostRuns)
{
    EXPECT_EQ (processor.getSequencerMode(), SequencerMode::off);
    play (4 * 22050, 512);
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (processor.getPlayingStep(), -1);
}

// 120 bpm at 44.1 kHz: a sixteenth is 5512.5 samples, a bar 88200. The kick falls on the first
// sample of each bar, the snare on the first sample at or after a quarter note.
TEST_F (SequencerPlayback, HitsLandOnTheirSamplesThroughTheNoteOnPathAtAnyBlockSize)
{
    useSimplePattern();
    processor.setSequencerMode (SequencerMode::host);

    for (const auto blockSize : { 1, 100, 512, 4096 })
    {
        playHead.ppq = 0.0;
        engine->clearLog();
        engine->rendered = 0;
        play (2 * 88200, blockSize);

        const auto played = hits();
        ASSERT_EQ (played.size(), 4u) << blockSize;
        EXPECT_EQ (played[0].sample, 0);
        EXPECT_EQ (played[1].sample, 22050);
        EXPECT_EQ (played[2].sample, 88200);
        EXPECT_EQ (played[3].sample, 88200 + 22050);
        EXPECT_EQ (played[0].sound, 0);
        EXPECT_EQ (played[1].sound, 1);
        EXPECT_FLOAT_EQ (played[0].velocity, 90.0f / 127.0f);
        EXPECT_FLOAT_EQ (played[1].velocity, 1.0f);
    }

    EXPECT_EQ (processor.hitCount (0), 8);
}

TEST_F (SequencerPlayback, MidiPlaysOnTopAndMutedSoundsStaySilent)
{
    useSimplePattern();
    processor.setSequencerMode (SequencerMode::host);
    setParameter ("snareMute", 1.0f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (10, 39, (juce::uint8) 127), 300);
    play (44100, 512, midi);

    const auto played = hits();
    ASSERT_EQ (played.size(), 2u); // the kick, then the clap from MIDI; the snare is muted
    EXPECT_EQ (played[0].sample, 0);
    EXPECT_EQ (played[0].sound, 0);
    EXPECT_EQ (played[1].sample, 300);
    EXPECT_EQ (played[1].sound, 2);
}

TEST_F (SequencerPlayback, ThePatternParameterPicksThePatternAndAStoppedHostPlaysNothing)
{
    processor.setSequencerMode (SequencerMode::host);
    setParameter ("pattern", 1.0f); // starter B: backbeat

    play (88200, 441);
    auto played = hits();
    ASSERT_FALSE (played.empty());
    EXPECT_EQ (processor.getPlayingPattern(), 1);

    int snares = 0;
    for (const auto& hit : played)
        snares += hit.sound == 1 ? 1 : 0;
    EXPECT_EQ (snares, 2);

    engine->clearLog();
    playHead.playing = false;
    play (88200, 441);
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (processor.getPlayingStep(), -1);
}

TEST_F (SequencerPlayback, TheOwnClockStartsAtTheFirstStepAtItsOwnTempo)
{
    processor.setPlayHead (nullptr); // the Standalone app has no play head
    useSimplePattern();
    auto& store = processor.getPatternStore();
    store.setOwnTempo (90.0); // a quarter is 29400 samples
    store.setOwnClockRunning (true);

    play (29400 * 4 + 1000, 256);
    const auto played = hits();
    ASSERT_EQ (played.size(), 3u);
    EXPECT_EQ (played[0].sample, 0);
    EXPECT_EQ (played[1].sample, 29400);
    EXPECT_EQ (played[2].sample, 29400 * 4);

    store.setOwnClockRunning (false);
    engine->clearLog();
    play (88200, 256);
    EXPECT_TRUE (hits().empty());
}

TEST (SequencerState, PatternsAndModeTravelWithTheStateButNotWithPresets)
{
    KitProcessor processor;
    auto& store = processor.getPatternStore();
    Pattern pattern;
    pattern.length = 12;
    pattern.rate = StepRate::sixteenthTriplet;
    pattern.swing = 40;
    pattern.normalVelocity = 77;
    pattern.at (0, 0) = { true, true, Step::always };
    pattern.at (4, 11) = { true, false, Step::rarely };
    pattern.at (3, 20) = { true, false, Step::half }; // beyond the length: kept for lengthening
    store.setPattern (6, pattern);
    processor.setSequencerMode (SequencerMode::host);
    store.setOwnTempo (133.0);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    KitProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (restored.getPatternStore().getBank() == store.getBank());
    EXPECT_EQ (restored.getSequencerMode(), SequencerMode::host);
    EXPECT_DOUBLE_EQ (restored.getPatternStore().getOwnTempo(), 133.0);

    // A preset load changes the sound only.
    ASSERT_TRUE (restored.presetManager.loadPreset ("Factory/Jungle"));
    restored.presetManager.loadInit();
    EXPECT_TRUE (restored.getPatternStore().getBank() == store.getBank());
    EXPECT_EQ (restored.getSequencerMode(), SequencerMode::host);
}

TEST (SequencerState, AStateWithoutTheElementKeepsTheInstancesPatterns)
{
    KitProcessor older;
    juce::MemoryBlock saved;
    older.getStateInformation (saved);

    // What a build before the sequencer wrote: the same state without the SEQUENCER child.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    xml->removeChildElement (xml->getChildByName ("SEQUENCER"), true);
    juce::MemoryBlock olderState;
    juce::AudioProcessor::copyXmlToBinary (*xml, olderState);

    KitProcessor processor;
    auto pattern = processor.getPatternStore().getPattern (0);
    pattern.length = 5;
    processor.getPatternStore().setPattern (0, pattern);
    processor.setSequencerMode (SequencerMode::host);

    processor.setStateInformation (olderState.getData(), (int) olderState.getSize());
    EXPECT_EQ (processor.getPatternStore().getPattern (0).length, 5);
    EXPECT_EQ (processor.getSequencerMode(), SequencerMode::off) << "the state's parameter";
}

TEST (SequencerState, HostileElementsAreBroughtIntoRange)
{
    PatternStore store;
    const auto before = store.getVersion();
    EXPECT_FALSE (store.loadTree (juce::ValueTree ("NOTES")));
    EXPECT_EQ (store.getVersion(), before);

    auto tree = juce::ValueTree::fromXml (R"(<SEQUENCER mode="99" tempo="1e308">
        <PATTERN index="3" length="-4" rate="17" swing="900" velocity="0">
          <ROW sound="1" steps="xX?abcABC-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"/>
          <ROW sound="12" steps="xxxx"/>
          <ROW sound="-1" steps="xxxx"/>
        </PATTERN>
        <PATTERN index="8" length="4"/>
        <PATTERN index="-1" length="4"/>
        <PATTERN index="2147483648000" length="4"/>
        <NOTE note="3"/>
      </SEQUENCER>)");
    ASSERT_TRUE (tree.isValid());
    ASSERT_TRUE (store.loadTree (tree));

    EXPECT_DOUBLE_EQ (store.getOwnTempo(), PatternStore::maxTempo);

    const auto& pattern = store.getPattern (3);
    EXPECT_EQ (pattern.length, 1);
    EXPECT_EQ (pattern.rate, StepRate::thirtySecond);
    EXPECT_EQ (pattern.swing, Pattern::maxSwing);
    EXPECT_EQ (pattern.normalVelocity, 1);
    EXPECT_EQ (pattern.at (1, 1), (Step { true, true, Step::always }));
    EXPECT_FALSE (pattern.at (1, 2).on); // '?' is no step
    EXPECT_EQ (pattern.at (1, 5), (Step { true, false, Step::rarely }));
    EXPECT_EQ (pattern.at (1, 8), (Step { true, true, Step::rarely }));
    EXPECT_TRUE (pattern.at (1, 31).on);

    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        EXPECT_EQ (store.getPattern (i).isEmpty(), i != 3) << i;
    }
}

TEST (SequencerState, ANewInstanceStartsWithEightStarterPatterns)
{
    KitProcessor processor;
    const auto& bank = processor.getPatternStore().getBank();
    EXPECT_TRUE (bank == starterPatterns());

    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        EXPECT_FALSE (bank[i].isEmpty()) << i;
        for (int step = 0; step < bank[i].length; ++step)
        {
            EXPECT_FALSE (bank[i].at (3, step).on && bank[i].at (4, step).on)
                << "closed and open hat on one step choke each other: pattern " << i << " step " << step;
        }
    }
}

TEST (SequencerState, PatternAndPlayModeAreTheLastParametersAfterMorph)
{
    KitProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), numHostParameters);
    ASSERT_EQ (parameters[numHostParameters - 3]->getName (64), "Morph");

    auto* pattern = dynamic_cast<juce::AudioParameterChoice*> (parameters[numHostParameters - 2]);
    ASSERT_NE (pattern, nullptr);
    EXPECT_EQ (pattern->paramID, "pattern");
    EXPECT_EQ (pattern->getName (64), "Pattern");
    EXPECT_EQ (pattern->choices, juce::StringArray ({ "A", "B", "C", "D", "E", "F", "G", "H" }));
    EXPECT_EQ (pattern->getIndex(), 0);
    EXPECT_TRUE (pattern->isAutomatable());

    auto* mode = dynamic_cast<juce::AudioParameterBool*> (parameters[numHostParameters - 1]);
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->paramID, "sequencer");
    EXPECT_EQ (mode->getName (64), "Sequencer");
    EXPECT_FALSE (mode->get());
    EXPECT_TRUE (mode->isAutomatable());
}
