/*
 * Renders single claps through setUpClap and renderClap and measures the result: burst times from
 * jumps in level, decay from the level of two windows, tone from spectral energy, and random use
 * from the generator's seed. Each test builds a KitParams, passes it to renderClapHit and inspects
 * the returned hit. The fixed seed makes renders repeatable, so a difference between two hits
 * comes from what the test changed. Most tests start from livingOff, which keeps setup from
 * drawing random variations. Sample counts assume 48 kHz, or 48 samples per millisecond.
 */
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <numeric>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr juce::int64 seed = 4242;

    using ClapHit = voice_test::VoiceHit;
    using voice_test::windowRms;

    // With all four switches off, setup takes no random draws, so the noise begins at the same
    // point of the generator's sequence in each render.
    KitParams livingOff()
    {
        KitParams p;
        p.clapLivTiming = p.clapLivTone = p.clapLivReso = p.clapLivEnv = false;
        return p;
    }

    /** Sets up a clap and renders numSamples samples, cycling through the given chunk sizes. */
    ClapHit renderClapHit (const KitParams& params, int numSamples, std::vector<int> chunks = { 64 },
                           float livingAmount = 0.0f, float semitones = 0.0f)
    {
        voice_test::VoiceRun run;
        run.sound = 2;
        run.numSamples = numSamples;
        run.chunks = std::move (chunks);
        run.livingAmount = livingAmount;
        run.semitones = semitones;
        run.seed = seed;
        return voice_test::renderVoiceHit (
            params, run, [] (Voice& voice, VoiceContext& context, bool) { setUpClap (voice, context); }, false,
            renderClap);
    }

    /** Window starts where the short-term level jumps by more than 12 dB. */
    std::vector<int> findBurstOnsets (const std::vector<float>& x, int window)
    {
        std::vector<int> onsets;
        auto previous = 0.0f;

        for (int start = 0; start + window <= (int) x.size(); start += window)
        {
            const auto level = windowRms (x, start, window);
            // A factor of 4 is 12 dB. previous starts at 0, so sound in the first window counts as
            // an onset at 0, and the floor of 0.0001 keeps near-silence from counting. Starts are
            // multiples of window, which limits the precision of each onset.
            if (level > 4.0f * previous && level > 1.0e-4f)
                onsets.push_back (start);
            previous = level;
        }

        return onsets;
    }

    /** Energy of x between two frequencies, from one zero-padded FFT of the whole signal. */
    struct Spectrum
    {
        explicit Spectrum (const std::vector<float>& x)
        {
            juce::dsp::FFT fft (order);
            // JUCE's frequency-only transform works in place and needs room for twice the FFT
            // size, though at most size samples are input; longer signals are cut.
            bins.assign (2 * size, 0.0f);
            std::copy_n (x.begin(), std::min (x.size(), (size_t) size), bins.begin());
            fft.performFrequencyOnlyForwardTransform (bins.data());
        }

        double energy (double lowHz, double highHz) const
        {
            const auto binHz = sampleRate / size;
            double sum = 0.0;
            // A bin is 48000 / 32768, about 1.46 Hz wide. band (1000) covers 909.1 to 1100 Hz,
            // which rounds inward to bins 621 to 750.
            for (auto b = (int) std::ceil (lowHz / binHz); b <= (int) (highHz / binHz); ++b)
                sum += (double) bins[(size_t) b] * bins[(size_t) b];
            return sum;
        }

        // The edges are a fixed ratio from the centre, so bands at 1000 and 1400 Hz do not
        // overlap: the first ends at 1100, the second starts near 1273.
        double band (double centreHz) const { return energy (centreHz / 1.1, centreHz * 1.1); }

        static constexpr int order = 15, size = 1 << order;
        std::vector<float> bins;
    };

    // For amplitude ratios such as two RMS levels; energy ratios would need a factor of 10.
    double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
} // namespace

//==============================================================================
struct BurstCase
{
    const char* label;
    int bursts;
    // The count after limiting to the range 2 to 6.
    int expectedBursts;
};

class ClapBursts : public testing::TestWithParam<BurstCase>
{};

TEST_P (ClapBursts, FireTheClampedCountEvenlySpacedByTheSpread)
{
    auto params = livingOff();
    params.clapBursts = GetParam().bursts;
    params.clapSpread = 10.0f;
    params.clapTone = 4000.0f;
    params.clapReso = 0.0f;
    params.clapDecay = 50.0f;
    params.clapWidth = 0.0f;

    // 10 ms of spread at 48 samples per millisecond.
    const auto gap = 480;
    const auto window = 64;
    const auto hit = renderClapHit (params, GetParam().expectedBursts * gap + 4800);
    const auto onsets = findBurstOnsets (hit.mid(), window);

    ASSERT_EQ ((int) onsets.size(), GetParam().expectedBursts);
    EXPECT_EQ (onsets.front(), 0);

    // 480 samples are 7.5 windows, so measured gaps can come out as 448 or 512 although the bursts
    // are evenly spaced.
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], gap, window) << "gap " << i;
}

INSTANTIATE_TEST_SUITE_P (Counts, ClapBursts,
                          testing::Values (BurstCase { "OneGivesTwo", 1, 2 }, BurstCase { "Two", 2, 2 },
                                           BurstCase { "Four", 4, 4 }, BurstCase { "Six", 6, 6 },
                                           BurstCase { "SevenGivesSix", 7, 6 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (ClapVoice, ZeroSpreadFiresEveryBurstAtOnceAndStartsTheTail)
{
    auto params = livingOff();
    params.clapSpread = 0.0f;
    params.clapTone = 4000.0f;
    params.clapReso = 0.0f;
    params.clapWidth = 0.0f;

    const auto mid = renderClapHit (params, 4800).mid();
    EXPECT_EQ (findBurstOnsets (mid, 64), std::vector<int> { 0 });

    // With a 280 ms tail, 20 ms in is only about 4 dB below the tail's start.
    EXPECT_GT (windowRms (mid, 960, 480), 0.4f * windowRms (mid, 0, 480));
}

//==============================================================================
struct DecayCase
{
    const char* label;
    float decayMs;
};

class ClapTail : public testing::TestWithParam<DecayCase>
{};

TEST_P (ClapTail, FallsSixtyDecibelsInItsDecayTimeThenEnds)
{
    const auto decayMs = GetParam().decayMs;
    auto params = livingOff();
    params.clapBursts = 2;
    params.clapSpread = 4.0f;
    params.clapTone = 4000.0f;
    params.clapReso = 0.0f;
    params.clapDecay = decayMs;

    // The tail begins with the second of two bursts, one 4 ms spread in: 4 * 48 = 192 samples.
    const auto tailStart = 192;
    const auto decaySamples = (int) (decayMs * 48.0f);
    const auto hit = renderClapHit (params, tailStart + 2 * decaySamples + 4800);
    const auto mid = hit.mid();

    // The two 10 ms windows lie exactly one decay time apart, so their ratio is the drop over that
    // time whatever the level at the first.
    const auto measureStart = tailStart + 480;
    const auto drop = decibels (windowRms (mid, measureStart + decaySamples, 480) / windowRms (mid, measureStart, 480));
    EXPECT_NEAR (drop, -60.0, 2.0);

    // The tail starts at 0.65 and the voice ends once it is below 0.0001.
    ASSERT_TRUE (hit.ended);
    // exp (-6.9) is about 0.001, or -60 dB, per decay time. ln (6500) / 6.9 is about 1.27 decay
    // times, so the 100 ms case ends near 6107 samples after the tail starts, give or take 48.
    EXPECT_NEAR (hit.endAge - tailStart, std::log (0.65 / 0.0001) / 6.9 * decaySamples, 0.01 * decaySamples);
    EXPECT_EQ (hit.left.back(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Times, ClapTail,
                          testing::Values (DecayCase { "Short", 100.0f }, DecayCase { "Long", 900.0f }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
struct ToneCase
{
    const char* label;
    float tone;
    float semitones;
    double expectedCentre;
};

class ClapTone : public testing::TestWithParam<ToneCase>
{};

TEST_P (ClapTone, CentresTheBandOnTheToneShiftedByTheKeysOffset)
{
    auto params = livingOff();
    params.clapTone = GetParam().tone;
    params.clapReso = 1.0f;

    const Spectrum spectrum (renderClapHit (params, Spectrum::size, { 64 }, 0.0f, GetParam().semitones).mid());
    const auto centre = GetParam().expectedCentre;

    // Both sides are checked so that a peak shifted either way fails; four times the energy is 6
    // dB.
    EXPECT_GT (spectrum.band (centre), 4.0 * spectrum.band (centre * 1.4));
    EXPECT_GT (spectrum.band (centre), 4.0 * spectrum.band (centre / 1.4));
}

INSTANTIATE_TEST_SUITE_P (Centres, ClapTone,
                          testing::Values (ToneCase { "Low", 800.0f, 0.0f, 800.0 },
                                           ToneCase { "High", 3000.0f, 0.0f, 3000.0 },
                                           ToneCase { "OctaveUp", 800.0f, 12.0f, 1600.0 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (ClapVoice, FullResonanceNarrowsTheBandAndRaisesItsCentre)
{
    auto params = livingOff();
    params.clapTone = 1000.0f;

    params.clapReso = 0.0f;
    const Spectrum wide (renderClapHit (params, Spectrum::size).mid());
    params.clapReso = 1.0f;
    const Spectrum narrow (renderClapHit (params, Spectrum::size).mid());

    // Same noise through both: Q 0.7 against Q 6 with its band gain of about 5.
    EXPECT_GT (narrow.band (1000.0), 3.0 * wide.band (1000.0));

    // Dividing two bands of the same render cancels its overall gain, so this compares shape
    // rather than loudness.
    const auto selectivity = [] (const Spectrum& s) { return s.band (1000.0) / s.band (3000.0); };
    EXPECT_GT (selectivity (narrow), 10.0 * selectivity (wide));
}

//==============================================================================
TEST (ClapVoice, WidthZeroGivesIdenticalChannelsAndTheSendFollowsTheOutput)
{
    auto params = livingOff();
    params.clapWidth = 0.0f;
    const auto mono = renderClapHit (params, 4800);
    EXPECT_EQ (mono.left, mono.right);

    params.clapWidth = 0.6f;
    const auto wide = renderClapHit (params, 4800);
    EXPECT_NE (wide.left, wide.right);
    EXPECT_EQ (mono.left.size(), wide.left.size());

    ASSERT_FLOAT_EQ (wide.send, params.clapSpace);
    for (size_t i = 0; i < wide.left.size(); ++i)
    {
        // Each send sample must be the output times send, so exact float equality is expected;
        // stopping at the first mismatch avoids thousands of messages.
        ASSERT_EQ (wide.sendLeft[i], wide.send * wide.left[i]) << i;
        ASSERT_EQ (wide.sendRight[i], wide.send * wide.right[i]) << i;
    }
}

TEST (ClapVoice, RendersTheSameSamplesInOneCallOrInOddChunks)
{
    KitParams params; // Living targets on
    const auto whole = renderClapHit (params, 30000, { 30000 }, 0.5f);
    // Chunks of uneven size, down to a single sample, expose state that is not carried from one
    // render call to the next.
    const auto chunked = renderClapHit (params, 30000, { 37, 1, 64, 13, 255 }, 0.5f);

    EXPECT_EQ (whole.left, chunked.left);
    EXPECT_EQ (whole.right, chunked.right);
    EXPECT_EQ (whole.sendLeft, chunked.sendLeft);
    EXPECT_EQ (whole.seedAfterRender, chunked.seedAfterRender);
}

//==============================================================================
struct DrawCase
{
    const char* label;
    bool timing, tone, reso, env;
    int bursts;
    // One draw per burst for timing, after limiting the count to 6, plus one each for tone,
    // resonance and envelope: all on with 4 bursts gives 4 + 3 = 7.
    int expectedSetupDraws;
};

class ClapDraws : public testing::TestWithParam<DrawCase>
{};

TEST_P (ClapDraws, FollowTheTargetSwitchesThenTwoPerSample)
{
    const auto& c = GetParam();
    KitParams params;
    params.clapLivTiming = c.timing;
    params.clapLivTone = c.tone;
    params.clapLivReso = c.reso;
    params.clapLivEnv = c.env;
    params.clapBursts = c.bursts;

    const auto renderedSamples = 500;
    // The living amount is 0, yet the draws are still expected: the switches and burst count
    // decide how many setup takes, not the amount.
    const auto hit = renderClapHit (params, renderedSamples, { 64 }, 0.0f);

    // Each nextFloat advances the seed one step, so equal seeds show equal numbers of draws; a
    // count off by one gives a different seed.
    juce::Random reference (seed);
    for (int i = 0; i < c.expectedSetupDraws; ++i)
        reference.nextFloat();
    EXPECT_EQ (hit.seedAfterSetup, reference.getSeed());

    for (int i = 0; i < 2 * renderedSamples; ++i)
        reference.nextFloat();
    EXPECT_EQ (hit.seedAfterRender, reference.getSeed());
}

INSTANTIATE_TEST_SUITE_P (Switches, ClapDraws,
                          testing::Values (DrawCase { "AllOff", false, false, false, false, 4, 0 },
                                           DrawCase { "AllOn", true, true, true, true, 4, 7 },
                                           DrawCase { "TimingOnlyClampedToSix", true, false, false, false, 9, 6 },
                                           DrawCase { "ToneAndEnvelope", false, true, false, true, 4, 2 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });
