/*
 * Checks how renderHit turns one hit of an engine into a finished stereo buffer. A scripted engine
 * with known audible and sounding lengths makes the trim point, minimum length, time limit, fade
 * and level stage predictable to the sample. The real DrumEngine is then rendered twice per sound
 * to show that equal seeds and parameters give equal buffers, and once more for a plausibility
 * check of the default kick.
 */
#include "EngineTestSupport.h"
#include "engine/OfflineRender.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
    constexpr double offlineRate = 44100.0;

    /** An engine with a scripted hit: a constant value for a set number of samples, sounding
        for a set number of samples. Records how it was driven. */
    class ScriptedEngine : public KitEngine
    {
    public:
        ScriptedEngine (float valueToUse, juce::int64 audibleSamples, juce::int64 soundingSamples)
            : value (valueToUse),
              audible (audibleSamples),
              sounding (soundingSamples)
        {}

        void prepare (double rate) override { preparedRate = rate; }
        void reset() override {}
        void setParameters (const KitParams&) noexcept override {}
        void setReverbEnabled (bool) noexcept override {}

        void trigger (int sound, int variant, bool living, float velocity, float semitones) override
        {
            triggered = sound;
            EXPECT_EQ (variant, 0);
            EXPECT_FALSE (living);
            EXPECT_EQ (velocity, 1.0f);
            EXPECT_EQ (semitones, 0.0f);
        }

        void stopSound (int) override {}
        void release (int sound) override { released = sound; }

        // Needs a trigger first, because the triggered sound picks the output to write to. It adds
        // to the buffers instead of overwriting them, so the caller has to hand in cleared ones.
        void render (const KitOutputs& outputs, int numSamples) override
        {
            EXPECT_LE (numSamples, 512);
            // These compare pointers, not samples: all sounds and the reverb return are expected
            // to share one stereo pair, so the mix is summed in place.
            EXPECT_EQ (outputs.left[0], outputs.left[15]);
            EXPECT_EQ (outputs.left[0], outputs.reverbLeft);
            EXPECT_EQ (outputs.right[3], outputs.reverbRight);

            for (int i = 0; i < numSamples; ++i)
            {
                // position counts samples over the whole render, so the cut from value to zero can
                // fall in the middle of a block. With audible = 5000 the last non-zero sample is
                // 4999.
                const auto x = position + i < audible ? value : 0.0f;
                outputs.left[triggered][i] += x;
                // The right channel gets half the left, so swapped or duplicated channels show up
                // in the tests.
                outputs.right[triggered][i] += 0.5f * x;
            }

            position += numSamples;
        }

        // Independent of audible, so a test can script an engine that reports silence while still
        // writing samples, or one that goes on sounding after its last audible sample.
        bool isSounding() const override { return position < sounding; }

        float value;
        juce::int64 audible, sounding, position = 0;
        double preparedRate = 0.0;
        int triggered = -1, released = -1;
    };

    const int tenMs = (int) (0.01 * offlineRate);
} // namespace

TEST (OfflineRender, TrimsToTheLastAudibleSamplePlus10Ms)
{
    ScriptedEngine engine (0.5f, 5000, 8000);
    const auto hit = renderHit (engine, 2, offlineRate, 0.0f, 10.0);

    EXPECT_EQ (engine.preparedRate, offlineRate);
    EXPECT_EQ (engine.triggered, 2);
    EXPECT_EQ (engine.released, 2);
    EXPECT_EQ (hit.getNumChannels(), 2);
    // The last audible index is 4999, 10 ms is 441 samples, and one more turns an index into a
    // length: 5441 samples, although the engine sounds until 8000.
    EXPECT_EQ (hit.getNumSamples(), 4999 + tenMs + 1);
    EXPECT_EQ (hit.getSample (0, 4999), 0.5f);
    EXPECT_EQ (hit.getSample (1, 4999), 0.25f);
    EXPECT_EQ (hit.getSample (0, 5000), 0.0f);
}

TEST (OfflineRender, RendersAtLeast20MsBeforeTheTailTestStops)
{
    // Never sounding, but audible throughout: the buffer ends with the minimum render.
    ScriptedEngine engine (0.5f, 1 << 30, 0);
    const auto hit = renderHit (engine, 0, offlineRate, 0.0f, 10.0);

    // 20 ms is 882 samples. Whole blocks of 512 pass that at 1024, the only length that meets all
    // three checks.
    EXPECT_GT (hit.getNumSamples(), (int) (0.02 * offlineRate));
    EXPECT_EQ (hit.getNumSamples() % 512, 0);
    EXPECT_LT (hit.getNumSamples(), (int) (0.02 * offlineRate) + 512);
}

TEST (OfflineRender, AShortHitIsTrimmedAfterTheMinimumRender)
{
    ScriptedEngine engine (0.5f, 100, 0);
    const auto hit = renderHit (engine, 1, offlineRate, 0.0f, 10.0);

    // 99 + 441 + 1 = 541 samples are kept, while the engine was still driven for at least 882. The
    // minimum applies to rendering, not to the length of the result.
    EXPECT_EQ (hit.getNumSamples(), 99 + tenMs + 1);
    EXPECT_GE (engine.position, (juce::int64) (0.02 * offlineRate));
}

TEST (OfflineRender, StopsAtMaxSeconds)
{
    ScriptedEngine engine (0.5f, 1 << 30, 1 << 30);
    const auto hit = renderHit (engine, 0, offlineRate, 0.0f, 0.5);

    // 22050 is not a multiple of 512, so a block has to be shortened for the engine to stop
    // exactly at the limit.
    EXPECT_EQ (hit.getNumSamples(), (int) (0.5 * offlineRate));
    EXPECT_EQ (engine.position, (juce::int64) (0.5 * offlineRate));
}

TEST (OfflineRender, FadesTheLast64Samples)
{
    ScriptedEngine engine (0.5f, 1 << 30, 1 << 30);
    const auto hit = renderHit (engine, 0, offlineRate, 0.0f, 0.1);
    const auto n = hit.getNumSamples();

    // The gain at index i is (n - i) / 64 inside the fade: 64/64 at n - 64, which is still full
    // level, 32/64 at n - 32 and 1/64 at the last sample. The end is therefore close to zero but
    // not zero.
    EXPECT_EQ (hit.getSample (0, n - 65), 0.5f);
    EXPECT_EQ (hit.getSample (0, n - 64), 0.5f);
    EXPECT_FLOAT_EQ (hit.getSample (0, n - 32), 0.25f);
    EXPECT_FLOAT_EQ (hit.getSample (0, n - 1), 0.5f / 64.0f);
    EXPECT_FLOAT_EQ (hit.getSample (1, n - 1), 0.25f / 64.0f);

    for (int i = n - 64; i < n - 1; ++i)
        EXPECT_GT (hit.getSample (0, i), hit.getSample (0, i + 1));
}

TEST (OfflineRender, SilentOutputGivesTenMillisecondsAndOneSample)
{
    // At -100 dB plain scaling would still leave about 5e-6 of the 0.5 input. Exact zeros show
    // that this level and anything lower tested here count as silence. With nothing audible, the
    // length is the same as if sample 0 were the last audible one.
    for (auto db : { -100.0f, -120.0f })
    {
        ScriptedEngine engine (0.5f, 20000, 20000);
        const auto hit = renderHit (engine, 0, offlineRate, db, 10.0);

        EXPECT_EQ (hit.getNumSamples(), tenMs + 1);
        EXPECT_EQ (hit.getMagnitude (0, hit.getNumSamples()), 0.0f);
    }
}

TEST (OfflineRender, AppliesTheOutputLevelAndTheSoftClipper)
{
    ScriptedEngine quiet (0.5f, 1000, 1000), hot (1.0f, 1000, 1000), loud (2.0f, 1000, 1000);
    const auto down = renderHit (quiet, 0, offlineRate, -6.0f, 1.0);
    const auto bent = renderHit (hot, 0, offlineRate, 0.0f, 1.0);
    const auto clipped = renderHit (loud, 0, offlineRate, 6.0f, 1.0);

    // -6 dB is a factor of 10^(-6/20) = 10^-0.3, about 0.501, so 0.5 becomes about 0.251.
    EXPECT_NEAR (down.getSample (0, 10), 0.5f * std::pow (10.0f, -0.3f), 1.0e-6f);
    EXPECT_EQ (down.getSample (1, 10), 0.5f * down.getSample (0, 10)); // below the knee: linear

    // Full scale is already bent to between 0.9 and 0.97. An input of 2.0 at +6 dB, nearly 4.0,
    // comes out higher still but below 1.0, so the curve keeps rising without reaching full scale.
    EXPECT_GT (bent.getSample (0, 10), 0.9f);
    EXPECT_LT (bent.getSample (0, 10), 0.97f);
    EXPECT_GT (clipped.getSample (0, 10), bent.getSample (0, 10));
    EXPECT_LT (clipped.getSample (0, 10), 1.0f);
}

TEST (OfflineRender, RefusesRatesAndLengthsItCannotRender)
{
    ScriptedEngine engine (0.5f, 100, 100);
    // A zero rate, a negative length and a NaN rate each give an empty buffer. NaN needs its own
    // case because every ordered comparison with it is false.
    EXPECT_EQ (renderHit (engine, 0, 0.0, 0.0f, 1.0).getNumSamples(), 0);
    EXPECT_EQ (renderHit (engine, 0, offlineRate, 0.0f, -1.0).getNumSamples(), 0);
    EXPECT_EQ (renderHit (engine, 0, std::nan (""), 0.0f, 1.0).getNumSamples(), 0);
}

namespace
{
    class OfflineSound : public ::testing::TestWithParam<int>
    {};
} // namespace

TEST_P (OfflineSound, TheSameParametersAlwaysGiveTheSameBuffer)
{
    ParameterTree tree;
    const auto renderOnce = [&tree] (bool withReverb)
    {
        // A new engine for each render restarts the random sequence from the same seed. Reusing
        // one engine would carry its random position and reverb state into the second render.
        DrumEngine engine (24301);
        engine.setParameters (tree.snapshot());
        engine.setReverbEnabled (withReverb);
        return renderHit (engine, GetParam(), offlineRate, 0.0f, 10.0);
    };

    for (auto withReverb : { true, false })
    {
        const auto a = renderOnce (withReverb);
        const auto b = renderOnce (withReverb);
        // Must stop the test on failure, since the loop below reads both buffers up to the length
        // of the first.
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i));
    }
}

namespace
{
    std::string soundName (const ::testing::TestParamInfo<int>& testInfo)
    {
        const char* names[] = { "Kick", "Snare", "Clap", "ClosedHat", "OpenHat" };
        // The parameter is used directly as an index, so the names must stay in sound order and
        // cover the whole range 0 to 4 given to the suite.
        return names[testInfo.param];
    }
} // namespace

INSTANTIATE_TEST_SUITE_P (OfflineRender, OfflineSound, ::testing::Range (0, 5), soundName);

TEST (OfflineRender, ADefaultKickIsAKick)
{
    ParameterTree tree;
    DrumEngine engine (24301);
    engine.setParameters (tree.snapshot());
    const auto hit = renderHit (engine, 0, offlineRate, 0.0f, 10.0);

    const auto seconds = hit.getNumSamples() / offlineRate;
    EXPECT_GT (seconds, 0.4);
    EXPECT_LT (seconds, 2.0);
    // The arguments are channel, start and length, so this measures the left channel only.
    EXPECT_GT (hit.getMagnitude (0, 0, hit.getNumSamples()), 0.3f);
    EXPECT_LT (hit.getMagnitude (0, 0, hit.getNumSamples()), 1.0f);
}
