/*
 * Runs ReverbCore beside juce::Reverb and requires equal output samples. Both get the same
 * parameters, resets and noise bursts in the same order, across several sample rates, block sizes
 * and comb widths. Parameters change during the run and both are cleared halfway, so state carried
 * between blocks is compared as well as steady processing.
 */
#include "engine/dsp/ReverbCore.h"

#include <gtest/gtest.h>

namespace
{
    struct RoomCase
    {
        const char* label;
        double sampleRate;
        bool parametersFirst; // parameters before setSampleRate, as the engine does
        int blockSize;
        bool wideLanes = true; // eight-wide combs where the processor has them
    };

    class ReverbCoreEquivalence : public ::testing::TestWithParam<RoomCase>
    {};

    // Steps use different cycle lengths, so size, damping, levels and width change in varying
    // combinations. Step 4, for example, has size 1.0, damping 0.4 and width 0.3. Only step 7
    // freezes the room, and longer runs go on to step 8, which also tests leaving the freeze.
    juce::Reverb::Parameters parametersFor (int step)
    {
        juce::Reverb::Parameters p;
        const float sizes[] = { 0.3f, 0.98f, 0.64f, 0.0f, 1.0f };
        p.roomSize = sizes[step % 5];
        p.damping = step % 3 == 0 ? 0.45f : 0.1f * (float) (step % 10);
        p.wetLevel = step % 4 == 3 ? 0.8f : 0.33f;
        p.dryLevel = step % 2 == 0 ? 0.0f : 0.4f;
        p.width = step % 5 == 4 ? 0.3f : 1.0f;
        p.freezeMode = step == 7 ? 1.0f : 0.0f;
        return p;
    }
} // namespace

TEST_P (ReverbCoreEquivalence, GivesTheSameSamplesAsJuceReverb)
{
    const auto& c = GetParam();
    juce::Reverb reference;
    ReverbCore core;
    // Set before any parameters or sample rate, and only on the core, since the reference has no
    // such choice.
    core.setWideLanesAllowed (c.wideLanes);

    if (c.parametersFirst)
    {
        reference.setParameters (parametersFor (0));
        core.setParameters (parametersFor (0));
    }

    reference.setSampleRate (c.sampleRate);
    core.setSampleRate (c.sampleRate);
    reference.reset();
    core.reset();

    juce::Random random (12345);
    std::vector<float> inLeft ((size_t) c.blockSize), inRight ((size_t) c.blockSize);
    auto refLeft = inLeft, refRight = inRight;

    const auto numBlocks = (int) (4.0 * c.sampleRate) / c.blockSize;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Changes fall on blocks 13, 110, 207 and so on, giving steps 0, 1, 2. How far a run gets
        // depends on its block count: 48 kHz with 256 samples has 750 blocks and reaches the
        // freeze at block 692, while 8 kHz with 512 has 62 blocks and sees only step 0.
        if (block % 97 == 13)
        {
            reference.setParameters (parametersFor (block / 97));
            core.setParameters (parametersFor (block / 97));
        }

        // Bursts of noise, then silence so the tails decay into the undenormalised range.
        const bool loud = (block * c.blockSize) % (int) c.sampleRate < (int) (0.2 * c.sampleRate);
        for (size_t i = 0; i < inLeft.size(); ++i)
        {
            inLeft[i] = loud ? 2.0f * random.nextFloat() - 1.0f : 0.0f;
            inRight[i] = loud ? 2.0f * random.nextFloat() - 1.0f : 0.0f;
        }

        // processStereo works in place, so the reference needs its copy before the core overwrites
        // the input.
        refLeft = inLeft;
        refRight = inRight;
        reference.processStereo (refLeft.data(), refRight.data(), c.blockSize);
        core.processStereo (inLeft.data(), inRight.data(), c.blockSize);

        // Exact comparison with no tolerance. Stopping at the first differing block names where
        // the two parted, before the feedback spreads the difference.
        ASSERT_EQ (inLeft, refLeft) << "block " << block;
        ASSERT_EQ (inRight, refRight) << "block " << block;

        // Clears both in the middle of the run, so anything the core's reset left behind would
        // show in the blocks that follow.
        if (block == numBlocks / 2)
        {
            reference.reset();
            core.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Reverb, ReverbCoreEquivalence,
                          ::testing::Values (RoomCase { "At44k1", 44100.0, true, 512 },
                                             RoomCase { "At48k", 48000.0, true, 256 },
                                             RoomCase { "At96kDefaultsFirst", 96000.0, false, 64 },
                                             RoomCase { "At22k05OddBlocks", 22050.0, true, 77 },
                                             RoomCase { "At48kSingleSamples", 48000.0, false, 1 },
                                             RoomCase { "At48kFourWide", 48000.0, true, 256, false },
                                             RoomCase { "At22k05OddBlocksFourWide", 22050.0, true, 77, false },
                                             // Combs shorter than a block: it runs through them in parts.
                                             RoomCase { "At8kCombsShorterThanABlock", 8000.0, true, 512 },
                                             RoomCase { "At8kOddBlocksFourWide", 8000.0, true, 301, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });
