/*
 * Checks the wording of the level warning in two ways. The first test measures one loud block and
 * passes that same meter to levelWarning with different flags, so any change in the text comes
 * from the flags. The second runs the whole tool on a loud MIDI file with stems and looks for the
 * same phrases on stderr.
 */
#include "LevelCheck.h"
#include "ToolTestHelpers.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    render::LevelMeter meterOfAHotRender()
    {
        // A constant 0.9 on both channels gives the same reading each time, so the warnings built
        // from it can be compared as text.
        juce::AudioBuffer<float> block (2, 100);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.9f, 100);
        render::LevelMeter meter;
        meter.measure (block, 100);
        return meter;
    }

    juce::String suggestionIn (const juce::String& warning)
    {
        // Takes everything after the last "--set output=" to the end of the text, so words added
        // behind the number would show up in the comparison and fail the digits check below.
        return warning.fromLastOccurrenceOf ("--set output=", false, false).trim();
    }
} // namespace

TEST (LevelWarning, SaysWhenStemsNoLongerSumAndWhenThePeakDependsOnTheHitVariation)
{
    const auto meter = meterOfAHotRender();

    const auto plain = render::levelWarning (meter, 0.0f);
    EXPECT_FALSE (plain.contains ("stems"));
    EXPECT_FALSE (plain.contains ("--seed"));

    const auto withStems = render::levelWarning (meter, 0.0f, { true, true });
    EXPECT_TRUE (withStems.contains ("the stems do not sum to the mix")) << withStems;

    const auto unseeded = render::levelWarning (meter, 0.0f, { false, false });
    EXPECT_TRUE (unseeded.contains ("without --seed the hit variation moves it from run to run")) << unseeded;

    // Whatever it adds, the level to use ends the line and is the same.
    for (const auto& warning : { withStems, unseeded })
        EXPECT_EQ (suggestionIn (warning), suggestionIn (plain)) << warning;
    EXPECT_TRUE (suggestionIn (plain).containsOnly ("-.0123456789")) << plain;
}

TEST (LevelWarning, AfterAStemRenderSaysTheStemsDoNotSumToTheMix)
{
    const auto folder = freshFolder ("level-stems");
    const auto midi = writeMidiFile (folder.getChildFile ("loud.mid"), { { 0, 36, 127, 240 } });
    // output=6 is the top of that parameter's range and pushes the mix into the clipper. The seed
    // is given, so the advice about a missing --seed must stay away.
    const auto run = runTool ({ "midi", midi.getFullPathName(), "-o", folder.getChildFile ("mix.wav").getFullPathName(),
                                "--stems", folder.getChildFile ("stems").getFullPathName(), "--seed", "3", "--tail",
                                "0.5", "--set", "kickClickType=Tick", "--set", "output=6" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.contains ("warning: the level drove the master soft clipper")) << run.err;
    EXPECT_TRUE (run.err.contains ("the stems do not sum to the mix")) << run.err;
    EXPECT_FALSE (run.err.contains ("without --seed")) << run.err;
}
