#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    ParameterTree& busyTree()
    {
        static ParameterTree tree;
        tree.set ("kickSpace", 30.0f);
        tree.set ("kickLiving", 50.0f);
        tree.set ("reverbGate", 150.0f);
        return tree;
    }

    /** Every sound hit at once with Living and the reverb on. */
    Recording playAllSounds (const std::vector<int>& callSizes, juce::int64 seed = 24301)
    {
        DrumEngine engine (seed);
        engine.setParameters (busyTree().snapshot());

        for (int sound = 0; sound < 5; ++sound)
            engine.trigger (sound, 0, true, 0.8f, 0.0f);

        auto recording = render (engine, 1000, callSizes);
        engine.trigger (1, 0, true, 1.0f, 3.0f);
        renderInto (engine, recording, 1000, callSizes);
        return recording;
    }

    /** One snare at a time (a voice drawing noise every sample) into the gated reverb, the second
        while the first one's tail rings. Several noise voices at once draw in an order that
        follows the chunk boundaries, so only one is sounding at a time here. */
    Recording playSnares (const std::vector<int>& callSizes)
    {
        DrumEngine engine (24301);
        engine.setParameters (busyTree().snapshot());

        engine.trigger (1, 0, true, 1.0f, 0.0f);
        auto recording = render (engine, samplesFor (0.4), callSizes);
        EXPECT_FALSE (engine.getVoice (0).active);
        engine.trigger (1, 0, true, 0.7f, -2.0f);
        renderInto (engine, recording, 9000, callSizes);
        return recording;
    }

    void expectSameRecording (const Recording& actual, const Recording& expected)
    {
        EXPECT_GT (peak (expected.left), 0.0f);
        EXPECT_GT (peak (expected.reverbLeft), 0.0f);
        EXPECT_EQ (actual.left, expected.left);
        EXPECT_EQ (actual.right, expected.right);
        EXPECT_EQ (actual.reverbLeft, expected.reverbLeft);
        EXPECT_EQ (actual.reverbRight, expected.reverbRight);
    }

    struct SplitCase
    {
        const char* label;
        std::vector<int> callSizes;
    };

    class BlockSplits : public ::testing::TestWithParam<SplitCase>
    {};
} // namespace

TEST (Render, OneCallOf1000EqualsCallsOf256_256_256_232)
{
    expectSameRecording (playAllSounds ({ 256, 256, 256, 232 }), playAllSounds ({}));
}

TEST_P (BlockSplits, GiveTheSameSamplesAsOneCall)
{
    expectSameRecording (playSnares (GetParam().callSizes), playSnares ({}));
}

INSTANTIATE_TEST_SUITE_P (Render, BlockSplits,
                          ::testing::Values (SplitCase { "SingleSamples", { 1 } },
                                             SplitCase { "OddSplits", { 7, 300, 13, 1, 511, 64 } },
                                             SplitCase { "HostBlocks", { 64 } },
                                             SplitCase { "LongerThanAChunk", { 1000 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (Determinism, SameSeedSameOutputOtherSeedOtherOutput)
{
    const auto a = playAllSounds ({}, 17);
    const auto b = playAllSounds ({}, 17);
    const auto c = playAllSounds ({}, 18);

    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.reverbRight, b.reverbRight);
    EXPECT_NE (a.left, c.left);
}

TEST (Determinism, PrepareResetsVoicesAndReverbButKeepsTheRandomState)
{
    ParameterTree tree;
    DrumEngine engine (3);
    engine.setParameters (tree.snapshot());

    engine.trigger (1, 0, false, 1.0f, 0.0f);
    const auto first = render (engine, 2000);
    engine.prepare (48000.0);
    EXPECT_FALSE (engine.isSounding());

    engine.trigger (1, 0, false, 1.0f, 0.0f);
    const auto second = render (engine, 2000);

    // Same hit, later random numbers: the noise differs, the level does not.
    EXPECT_NE (first.left, second.left);
    EXPECT_NEAR (rms (first.left, 0, 2000), rms (second.left, 0, 2000), 0.2f * rms (first.left, 0, 2000));
}
