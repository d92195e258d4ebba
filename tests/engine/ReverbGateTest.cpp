/*
 * Checks the reverb return of DrumEngine: how the gate holds, closes and reopens, when the tail
 * lets the engine fall quiet, and that no dry signal or stray samples reach the outputs. The gate
 * tests play identical hits through a gated and an ungated engine and divide the two returns,
 * which leaves the gate's gain over time. The remaining tests drive a single engine and look at
 * its recorded outputs.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    constexpr int kick = 0, snare = 1;

    /** Renders the same hits through an engine with the gate set and one without; the ratio of
        their returns is the gate's gain. */
    class GateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Both engines need the same send and room size, or the ratio would show more than the
            // gate. openTree leaves reverbGate at its default, which has to keep that gate open.
            for (auto* tree : { &gatedTree, &openTree })
            {
                tree->set ("snareSpace", 50.0f);
                tree->set ("reverbSize", 100.0f);
            }

            gatedTree.set ("reverbGate", 200.0f);
            gated.setParameters (gatedTree.snapshot());
            open.setParameters (openTree.snapshot());
        }

        // Every hit goes to both engines. Triggering only one would change its voices and random
        // draws, and the returns could no longer be divided.
        void hit (int sound)
        {
            gated.trigger (sound, 0, true, 1.0f, 0.0f);
            open.trigger (sound, 0, true, 1.0f, 0.0f);
        }

        // Appends to both recordings, so the times given to gainAt count from the start of the
        // test and not from the last call.
        void play (double seconds)
        {
            renderInto (gated, gatedOut, samplesFor (seconds));
            renderInto (open, openOut, samplesFor (seconds));
        }

        /** The gate gain around a time, from the two returns. */
        double gainAt (double seconds) const
        {
            double sum = 0.0;
            int count = 0;

            // Only inside what was rendered: the vectors' capacity reaches further than their size.
            if (samplesFor (seconds) + 5 >= openOut.size() || samplesFor (seconds) < 5)
                return -2.0;

            // Averages the ratio over 11 samples around the time. Reference samples near zero are
            // left out, because dividing by them would magnify rounding. The result is -1 if none
            // is large enough and -2 if the window falls outside the recording.
            for (int i = samplesFor (seconds) - 5; i <= samplesFor (seconds) + 5; ++i)
            {
                const auto reference = openOut.reverbLeft[(size_t) i];
                if (std::abs (reference) > 1.0e-6f)
                {
                    sum += gatedOut.reverbLeft[(size_t) i] / reference;
                    ++count;
                }
            }
            return count > 0 ? sum / count : -1.0;
        }

        ParameterTree gatedTree, openTree;
        // Equal seeds give both engines the same noise, which the sample-by-sample ratio depends
        // on.
        DrumEngine gated { 4 }, open { 4 };
        Recording gatedOut, openOut;
    };
} // namespace

TEST_F (GateTest, ClosesWithA30MsFallAfterTheHoldAndReopensWithin1Ms)
{
    hit (snare);
    play (0.4);

    // The hold ends at 0.2 s and the gain then falls by a factor of e every 30 ms: 0.23 s is one
    // time constant (0.37), 0.29 s is three (0.05), and 0.39 s is over six (about 0.002).
    EXPECT_DOUBLE_EQ (gainAt (0.19), 1.0);
    EXPECT_NEAR (gainAt (0.23), std::exp (-1.0), 0.03);
    EXPECT_NEAR (gainAt (0.29), std::exp (-3.0), 0.01);
    EXPECT_LT (gainAt (0.39), 0.005);

    hit (snare);
    play (0.2);

    // The second hit lands at 0.4 s and opens the gate with a 1 ms time constant: 1 - 1/e, about
    // 0.63, after 1 ms and about 0.993 after 5 ms. Its hold lasts until 0.6 s, so 0.58 s is still
    // open.
    EXPECT_NEAR (gainAt (0.401), 1.0 - std::exp (-1.0), 0.05);
    EXPECT_GT (gainAt (0.405), 0.99);
    // Within 1e-5 of 1 rather than exactly 1 once the gate has closed and reopened in between.
    EXPECT_NEAR (gainAt (0.58), 1.0, 1.0e-5);
}

TEST_F (GateTest, HitsWithoutSpaceDoNotExtendTheHold)
{
    hit (snare);
    play (0.15);
    hit (kick); // kickSpace is 0
    play (0.15);

    // With the hold still ending at 0.2 s, the gain 60 ms later is e^-2, about 0.14. Had the kick
    // extended it to 0.35 s, the gain here would be 1.
    EXPECT_LT (gainAt (0.26), 0.2);
}

TEST_F (GateTest, HitsWithSpaceExtendTheHold)
{
    hit (snare);
    play (0.15);
    hit (snare);
    play (0.15);

    // The second snare moves the end of the hold from 0.2 s to 0.35 s, so the gate has not begun
    // to close.
    EXPECT_DOUBLE_EQ (gainAt (0.26), 1.0);
}

TEST_F (GateTest, TheHoldCountsDownWhileTheGateIsOff)
{
    hit (snare);
    gatedTree.set ("reverbGate", 0.0f);
    gated.setParameters (gatedTree.snapshot());
    play (0.1);

    gatedTree.set ("reverbGate", 200.0f);
    gated.setParameters (gatedTree.snapshot());
    play (0.2);

    // The hold still ends 0.2 s after the hit. Had it paused during the 0.1 s with the gate off,
    // it would end at 0.3 s and the gain at 0.23 s would still be 1.
    EXPECT_DOUBLE_EQ (gainAt (0.19), 1.0);
    EXPECT_NEAR (gainAt (0.23), std::exp (-1.0), 0.03);
}

TEST (ReverbGate, OffLetsTheTailRingOutNaturally)
{
    ParameterTree tree;
    tree.set ("snareSpace", 50.0f);
    tree.set ("reverbGate", 0.0f);
    DrumEngine engine (4);
    engine.setParameters (tree.snapshot());
    engine.trigger (snare, 0, true, 1.0f, 0.0f);

    const auto out = render (engine, samplesFor (1.5));
    EXPECT_GT (peak (out.reverbLeft, samplesFor (1.0), samplesFor (1.5)), 1.0e-4f);
    EXPECT_EQ (engine.getReverbGate().getGateLevel(), 1.0f);
}

TEST (ReverbGate, ZeroReturnIsSilentAndLetsTheEngineFallQuietWithItsVoices)
{
    const auto samplesUntilQuiet = [] (float returnPercent)
    {
        ParameterTree tree;
        tree.set ("snareSpace", 100.0f);
        tree.set ("snareDecay", 60.0f);
        tree.set ("snareBody", 40.0f);
        tree.set ("reverbReturn", returnPercent);
        DrumEngine engine (4);
        engine.setParameters (tree.snapshot());
        engine.trigger (snare, 0, true, 1.0f, 0.0f);

        Recording out;
        int voicesEndedAt = -1;
        while (out.size() < samplesFor (5.0))
        {
            renderInto (engine, out, 64);
            // The voice is checked before isSounding can end the loop. When both finish in the
            // same block of 64, voicesEndedAt is therefore already set and the difference is
            // exactly 0.
            if (voicesEndedAt < 0 && ! engine.getVoice (0).active)
                voicesEndedAt = out.size();
            if (! engine.isSounding())
                break;
        }
        EXPECT_GE (voicesEndedAt, 0);
        if (returnPercent == 0.0f)
        {
            EXPECT_EQ (peak (out.reverbLeft), 0.0f);
        }
        return out.size() - voicesEndedAt;
    };

    // With no return the engine falls quiet in the same block as its voice; at 60 percent the tail
    // keeps it sounding for more than half a second longer.
    EXPECT_EQ (samplesUntilQuiet (0.0f), 0);
    EXPECT_GT (samplesUntilQuiet (60.0f), samplesFor (0.5));
}

TEST (ReverbGate, RenderWithNothingActiveAddsExactZeros)
{
    DrumEngine engine (4);
    Recording out;
    // Filled with a non-zero value so that clearing or overwriting would show. An idle render has
    // to leave what the caller already mixed.
    for (auto* channel : { &out.left, &out.right, &out.reverbLeft, &out.reverbRight })
        channel->assign (1000, 0.25f);

    KitOutputs outputs;
    for (int i = 0; i < KitOutputs::maxSounds; ++i)
    {
        outputs.left[i] = out.left.data();
        outputs.right[i] = out.right.data();
    }
    outputs.reverbLeft = out.reverbLeft.data();
    outputs.reverbRight = out.reverbRight.data();

    engine.render (outputs, 1000);

    const std::vector<float> untouched (1000, 0.25f);
    EXPECT_EQ (out.left, untouched);
    EXPECT_EQ (out.right, untouched);
    EXPECT_EQ (out.reverbLeft, untouched);
    EXPECT_EQ (out.reverbRight, untouched);
    EXPECT_FALSE (engine.isSounding());
}

TEST (ReverbGate, AFreshEnginesReturnCarriesNoDrySignal)
{
    // The reverb's delay lines hold back the wet signal for tens of milliseconds, so anything in
    // the first 10 ms of the return would be the dry send leaking through.
    ParameterTree tree;
    tree.set ("snareSpace", 100.0f);
    tree.set ("reverbReturn", 100.0f);

    for (auto size : { 0.0f, 50.0f, 100.0f })
    {
        tree.set ("reverbSize", size);
        DrumEngine engine (24301);
        engine.setParameters (tree.snapshot());
        engine.prepare (44100.0);
        engine.trigger (snare, 0, false, 1.0f, 0.0f);

        const auto out = render (engine, samplesFor (0.01));
        // Shows that the snare did sound, so the zero return below is not just the result of a
        // silent hit.
        EXPECT_GT (peak (out.left), 0.1f);
        EXPECT_EQ (peak (out.reverbLeft), 0.0f) << size;
        EXPECT_EQ (peak (out.reverbRight), 0.0f) << size;
    }
}

TEST (ReverbGate, TheSwitchSilencesTheReturn)
{
    ParameterTree tree;
    tree.set ("snareSpace", 100.0f);
    DrumEngine engine (4);
    // Set before the parameters, so the test also shows that a parameter update does not turn the
    // reverb back on.
    engine.setReverbEnabled (false);
    engine.setParameters (tree.snapshot());
    engine.trigger (snare, 0, false, 1.0f, 0.0f);

    const auto out = render (engine, samplesFor (1.0));
    EXPECT_GT (peak (out.left), 0.1f);
    EXPECT_EQ (peak (out.reverbLeft), 0.0f);
    // A disabled reverb must not keep the engine sounding either: after one second the snare is
    // over and no tail is counted.
    EXPECT_FALSE (engine.isSounding());
}
