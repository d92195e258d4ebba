/*
 * Plays single snare hits through a whole DrumEngine and measures the result: channel difference,
 * decay rate, ending, pitch and level. Parameters go from a ParameterTree into the engine as a
 * snapshot before the trigger, and the rendered Recording is then measured. Engines here start
 * from the same seed, so two renders differ only by what a test changes and samples can be
 * compared exactly. Tests of one part of the sound shorten the other until it has died before the
 * measured window.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    // A new engine per call keeps ringing voices and random state from leaking between renders.
    // The third trigger argument turns living variation off.
    Recording renderSnare (ParameterTree& tree, int numSamples, float semitones = 0.0f)
    {
        DrumEngine engine (11);
        engine.setParameters (tree.snapshot());
        engine.trigger (1, 0, false, 1.0f, semitones);
        return render (engine, numSamples);
    }
} // namespace

TEST (SnareWidth, ZeroGivesIdenticalChannels)
{
    ParameterTree tree;
    tree.set ("snareWidth", 0.0f);
    tree.set ("snareSpace", 0.0f);

    const auto out = renderSnare (tree, samplesFor (0.3));
    EXPECT_GT (peak (out.left), 0.01f);
    EXPECT_EQ (out.left, out.right);
}

TEST (SnareWidth, FullWidthDecorrelatesTheWiresAndKeepsTheBodyCentred)
{
    ParameterTree narrowTree, wideTree;
    narrowTree.set ("snareWidth", 0.0f);
    wideTree.set ("snareWidth", 100.0f);

    for (auto* tree : { &narrowTree, &wideTree })
    {
        tree->set ("snareSpace", 0.0f);
        tree->set ("snareSnap", 0.0f);
        tree->set ("snareBody", 300.0f);
    }

    const auto narrow = renderSnare (narrowTree, samplesFor (0.3));
    const auto wide = renderSnare (wideTree, samplesFor (0.3));
    const auto n = (size_t) wide.size();

    // The mid is the same signal as without width: the body and the mid wires stay centred.
    std::vector<float> mid (n), side (n);
    for (size_t i = 0; i < n; ++i)
    {
        // Undoes left = mid + side and right = mid - side: left 0.3 and right 0.1 give mid 0.2 and
        // side 0.1.
        mid[i] = 0.5f * (wide.left[i] + wide.right[i]);
        side[i] = 0.5f * (wide.left[i] - wide.right[i]);
        // Adding and subtracting the side rounds the last bits, so the mid is near the narrow
        // render rather than equal to it.
        EXPECT_NEAR (mid[i], narrow.left[i], 1.0e-6f);
    }

    // The side is noise of its own: uncorrelated with the mid, and the wires differ per channel.
    EXPECT_GT (rms (side, samplesFor (0.01), samplesFor (0.2)), 0.002f);
    EXPECT_LT (std::abs (correlation (side, mid, samplesFor (0.01), samplesFor (0.2))), 0.1);
    // The narrow channels are identical, so the right-hand correlation is that of a signal with
    // itself.
    EXPECT_LT (correlation (wide.left, wide.right, samplesFor (0.01), samplesFor (0.2)),
               0.99 * correlation (narrow.left, narrow.right, samplesFor (0.01), samplesFor (0.2)));
}

TEST (SnareDecay, WiresFall60DecibelsOverTheDecayTime)
{
    ParameterTree tree;
    tree.set ("snareBody", 20.0f);
    tree.set ("snareSnap", 100.0f);
    tree.set ("snareDecay", 600.0f);
    tree.set ("snareWidth", 0.0f);
    tree.set ("snareSpace", 0.0f);

    const auto out = renderSnare (tree, samplesFor (0.7)).left;
    const auto window = samplesFor (0.02);
    // Both windows start long after the 20 ms body has gone. They hold different stretches of
    // noise, whose level scatters, hence the wide tolerance below.
    const auto early = rms (out, samplesFor (0.1), samplesFor (0.1) + window);
    const auto late = rms (out, samplesFor (0.5), samplesFor (0.5) + window);

    // The envelope is exponential: 60 dB over 600 ms means 40 dB between 100 and 500 ms.
    EXPECT_NEAR (decibels (late / early), -40.0, 2.5);
}

TEST (SnareDecay, TheVoiceEndsOnceWiresAndBodyHaveDied)
{
    ParameterTree tree;
    tree.set ("snareBody", 100.0f);
    tree.set ("snareDecay", 100.0f);
    tree.set ("snareSpace", 0.0f);

    DrumEngine engine (11);
    engine.setParameters (tree.snapshot());
    engine.trigger (1, 0, false, 1.0f, 0.0f);

    // A 100 ms decay reaches -60 dB at 100 ms, but a voice ends at -80 dB, about 133 ms in. The
    // two checks at 100 and 200 ms lie on either side of that.
    render (engine, samplesFor (0.1));
    EXPECT_TRUE (engine.isSounding());
    render (engine, samplesFor (0.1));
    EXPECT_FALSE (engine.isSounding());
}

namespace
{
    class SnareType : public ::testing::TestWithParam<int>
    {};
} // namespace

TEST_P (SnareType, EveryTypeSoundsAndEnds)
{
    ParameterTree tree;
    tree.set ("snareType", (float) GetParam());
    tree.set ("snareSpace", 0.0f);

    DrumEngine engine (11);
    engine.setParameters (tree.snapshot());
    engine.trigger (1, 0, false, 1.0f, 0.0f);
    const auto out = render (engine, samplesFor (1.0));

    EXPECT_GT (peak (out.left), 0.05f);
    EXPECT_LT (peak (out.left), 1.0f);
    EXPECT_FALSE (engine.isSounding());
}

namespace
{
    std::string snareTypeName (const ::testing::TestParamInfo<int>& testInfo)
    {
        // Indexed by the type number, so the order must follow the snareType values and the length
        // must cover the Range below. gtest allows no spaces or punctuation in these names.
        const char* names[] = { "Type909", "Type808", "Trance", "Rim", "Synthwave", "Tight" };
        return names[testInfo.param];
    }
} // namespace

INSTANTIATE_TEST_SUITE_P (Snare, SnareType, ::testing::Range (0, 6), snareTypeName);

TEST (SnareType, TypesDifferFromEachOther)
{
    std::vector<std::vector<float>> outputs;

    for (int type = 0; type < 6; ++type)
    {
        ParameterTree tree;
        tree.set ("snareType", (float) type);
        outputs.push_back (renderSnare (tree, samplesFor (0.05)).left);
    }

    // Starting b at a + 1 compares each pair once, 15 pairs for six types.
    for (size_t a = 0; a < outputs.size(); ++a)
        for (size_t b = a + 1; b < outputs.size(); ++b)
            EXPECT_NE (outputs[a], outputs[b]) << a << " vs " << b;
}

TEST (SnarePitch, AKeysOffsetShiftsTheBody)
{
    // With the wires reduced to their least and a long body, the body's pitch dominates.
    const auto bodyPitch = [] (float semitones)
    {
        ParameterTree tree;
        tree.set ("snareSnap", 0.0f);
        tree.set ("snareBody", 800.0f);
        tree.set ("snareDecay", 40.0f);
        tree.set ("snareType", 4.0f); // Synthwave: the strongest first oscillator
        tree.set ("snareWidth", 0.0f);
        const auto out = renderSnare (tree, samplesFor (0.5), semitones).left;
        // By 300 ms the 40 ms wires have fallen 450 dB and the 800 ms body only 22.5 dB, so the
        // zero crossings are those of the body.
        return zeroCrossingFrequency (out, samplesFor (0.3), samplesFor (0.5));
    };

    const auto base = bodyPitch (0.0f);
    EXPECT_NEAR (bodyPitch (12.0f) / base, 2.0, 0.05);
}

namespace
{
    /** RMS of the snare over a window, with the other part of the sound made to vanish. */
    float snarePart (bool body, float snap)
    {
        // The unwanted part gets a short decay and the window opens late: 40 ms wires are 450 dB
        // down at 300 ms, and a 20 ms body is 300 dB down at 100 ms.
        ParameterTree tree;
        tree.set ("snareSnap", snap);
        tree.set ("snareWidth", 0.0f);
        tree.set ("snareSpace", 0.0f);
        tree.set ("snareBody", body ? 800.0f : 20.0f);
        tree.set ("snareDecay", body ? 40.0f : 1500.0f);
        const auto out = renderSnare (tree, samplesFor (0.4)).left;
        return body ? rms (out, samplesFor (0.3), samplesFor (0.4)) : rms (out, samplesFor (0.1), samplesFor (0.2));
    }
} // namespace

TEST (SnareSnap, FullSnapQuartersTheBodyAndRaisesTheWires)
{
    // A quarter is about -12.04 dB. The wires go from 0.25 to 1.15, a factor of 4.6 or about
    // +13.26 dB. Equal seeds give both renders the same noise, which allows the tight tolerance.
    EXPECT_NEAR (decibels (snarePart (true, 100.0f) / snarePart (true, 0.0f)), decibels (0.25), 0.05);
    EXPECT_NEAR (decibels (snarePart (false, 100.0f) / snarePart (false, 0.0f)), decibels (1.15 / 0.25), 0.05);
}
