/*
 * Renders step patterns with the `pattern` command and checks where the hits fall, in samples for
 * audio and in ticks for MIDI. The audio tests write stems, so the snare can be examined alone,
 * and find its hits by searching for sound after silence. Patterns come either from the built-in
 * starters or from a state saved by a KitProcessor. The last test goes through command lines that
 * must be refused with a usage error and leave no file.
 */
#include "ToolTestHelpers.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    /** The samples where a stem starts to sound after at least 2000 silent samples. */
    std::vector<int> onsets (const juce::AudioBuffer<float>& audio)
    {
        std::vector<int> result;
        // Starts high so that a sound on the very first sample counts as an onset, yet leaves room
        // to count upwards without overflow. Zero crossings inside a hit don't count as new
        // onsets, because it takes more than 2000 quiet samples in a row. Only the left channel is
        // looked at.
        int quiet = 1 << 30;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (std::abs (audio.getSample (0, i)) > 1.0e-4f)
            {
                if (quiet > 2000)
                    result.push_back (i);
                quiet = 0;
            }
            else
            {
                ++quiet;
            }
        }
        return result;
    }

    std::vector<int> noteOnTicks (const juce::File& file, int note)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        std::vector<int> ticks;
        // An unreadable file gives an empty list, which then fails the comparison in the test. The
        // notes are looked for in the second track.
        if (! midi.readFrom (in) || midi.getNumTracks() < 2)
            return ticks;

        for (const auto* event : *midi.getTrack (1))
            if (event->message.isNoteOn() && event->message.getNoteNumber() == note)
                ticks.push_back ((int) event->message.getTimeStamp());
        return ticks;
    }
} // namespace

// The backbeat starter (B) puts the snare on beats 2 and 4: at 120 BPM and 44.1 kHz a beat is
// 22050 samples, at 90 BPM 29400. The transport stops after the bars: nothing after them.
TEST (PatternCommand, RendersAPatternForWholeBarsWithEveryHitOnItsSample)
{
    for (const auto& [tempo, beat] : { std::pair { 120, 22050 }, { 90, 29400 } })
    {
        const auto folder = freshFolder ("pattern-stems-" + juce::String (tempo));
        // 333 divides neither 22050 nor 29400, so hits fall inside blocks and would move if the
        // tool started them only at block edges.
        const auto run =
            runTool ({ "pattern", "--stems", folder.getFullPathName(), "--pattern", "B", "--bars", "2", "--tempo",
                       juce::String (tempo), "--seed", "3", "--tail", "1", "--block-size", "333" });
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto snare = readWav (folder.getChildFile ("Snare.wav"));
        ASSERT_TRUE (snare.ok);
        // Two bars of four beats and one second of tail: at 120 BPM 8 * 22050 + 44100 = 220500
        // samples.
        EXPECT_EQ (snare.audio.getNumSamples(), 8 * beat + 44100);
        // Counted from 0, beats 2 and 4 are 1 and 3 in the first bar and 5 and 7 in the second.
        EXPECT_EQ (onsets (snare.audio), (std::vector<int> { beat, 3 * beat, 5 * beat, 7 * beat }));
    }
}

TEST (PatternCommand, ARenderRepeatsAndTheStatesPatternsPlay)
{
    // A state whose pattern D holds a snare on every second beat, each with a chance of 50 %.
    KitProcessor processor;
    Pattern pattern;
    // Row 1 is the snare, and steps 0 and 8 lie half a bar apart. The pattern goes into slot 3,
    // which the command line calls D.
    pattern.at (1, 0) = { true, false, Step::half };
    pattern.at (1, 8) = { true, false, Step::half };
    processor.getPatternStore().setPattern (3, pattern);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto stateFile = freshFolder ("pattern-state").getChildFile ("song.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    std::vector<std::vector<int>> renders;
    for (int i = 0; i < 2; ++i)
    {
        const auto folder = freshFolder ("pattern-repeat-" + juce::String (i));
        const auto run =
            runTool ({ "pattern", "--stems", folder.getFullPathName(), "--state", stateFile.getFullPathName(),
                       "--pattern", "D", "--bars", "8", "--seed", "9", "--tail", "0.5" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto snare = readWav (folder.getChildFile ("Snare.wav"));
        ASSERT_TRUE (snare.ok);
        renders.push_back (onsets (snare.audio));
        EXPECT_FALSE (folder.getChildFile ("Kick.wav").existsAsFile()); // silent stems are left out
    }

    // Sixteen chances: some play, some don't, the same ones each time, on the beat grid.
    EXPECT_EQ (renders[0], renders[1]);
    // Wide bounds that rule out a chance being ignored, which would give 16 hits or none. The
    // fixed seed keeps the count the same from run to run.
    EXPECT_GT (renders[0].size(), 2u);
    EXPECT_LT (renders[0].size(), 14u);
    // Two beats at 120 BPM are 44100 samples. A hit that is left out widens a gap but doesn't move
    // the others, so each onset stays a multiple of that.
    for (const auto onset : renders[0])
        EXPECT_EQ (onset % 44100, 0) << onset;
}

TEST (PatternCommand, MidiOutWritesWhatTheDragTileWrites)
{
    const auto folder = freshFolder ("pattern-midi");
    const auto file = folder.getChildFile ("beat.mid");
    // The letter is given in lower case and must be accepted; the message then shows it as H.
    const auto run = runTool ({ "pattern", "--midi-out", file.getFullPathName(), "--pattern", "h" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("pattern H as MIDI"));

    // Starter H: 32 thirty-seconds (one bar), the snare on the second half's first step.
    EXPECT_EQ (noteOnTicks (file, 38), (std::vector<int> { 1920 }));
    EXPECT_EQ (filesIn (folder), juce::StringArray { "beat.mid" });
}

TEST (PatternCommand, RefusesWhatCannotBeRendered)
{
    const auto folder = freshFolder ("pattern-refused");
    const auto wav = folder.getChildFile ("x.wav").getFullPathName();

    // One command line, the exit code it must give and a part of the error text it must print.
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    // In the last case x.mid is never created here: the option that doesn't apply has to be
    // reported ahead of a missing input file.
    const Case cases[] = {
        { { "pattern" }, 2, "pattern needs -o OUT.wav, --stems DIR or --midi-out OUT.mid" },
        { { "pattern", "-o", wav, "--pattern", "I" }, 2, "--pattern must be a letter from A to H, got 'I'" },
        { { "pattern", "-o", wav, "--bars", "0" }, 2, "--bars must be a whole number from 1 to 999, got '0'" },
        { { "pattern", "-o", wav, "--tempo", "300" }, 2, "--tempo must be a number of BPM from 40 to 240, got '300'" },
        { { "pattern", "-o", wav, "--midi-out", wav }, 2, "-o and --midi-out both name" },
        { { "midi", "x.mid", "-o", wav, "--bars", "2" }, 2, "option --bars does not apply to 'midi'" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
    }

    EXPECT_TRUE (filesIn (folder).isEmpty());
}
