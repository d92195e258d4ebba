#include "VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr juce::int64 defaultSeed = 777;

    using HatHit = voice_test::VoiceHit;
    using voice_test::windowRms;

    struct HatRun
    {
        bool openHat = false;
        int numSamples = 4800;
        std::vector<int> chunks { 64 };
        float livingAmount = 0.0f;
        juce::int64 seed = defaultSeed;
    };

    KitParams livingOff()
    {
        KitParams p;
        p.hatLivFilter = p.hatLivReso = p.hatLivPitch = p.hatLivEnv = false;
        p.openHatLivFilter = p.openHatLivReso = p.openHatLivPitch = p.openHatLivEnv = false;
        return p;
    }

    /** A plain noise hat: no metal, fizz, attack or attack tone, mono, with a wide pass band. */
    KitParams plainNoise()
    {
        auto p = livingOff();
        p.hatMetal = 0.0f;
        p.hatFizz = 0.0f;
        p.hatAttack = 0.0f;
        p.hatAttackTone = 0.0f;
        p.hatCutoff = 1000.0f;
        p.hatReso = 0.0f;
        p.hatWidth = 0.0f;
        return p;
    }

    /** Sets up a hat and renders run.numSamples samples, cycling through the chunk sizes. */
    HatHit renderHatHit (const KitParams& params, const HatRun& run)
    {
        voice_test::VoiceRun voiceRun;
        voiceRun.sound = run.openHat ? 4 : 3;
        voiceRun.numSamples = run.numSamples;
        voiceRun.chunks = run.chunks;
        voiceRun.livingAmount = run.livingAmount;
        voiceRun.seed = run.seed;
        return voice_test::renderVoiceHit (params, voiceRun, setUpHat, run.openHat, renderHat);
    }

    std::vector<float> mid (const HatHit& hit) { return hit.mid(); }

    constexpr int fftOrder = 15, fftSize = 1 << fftOrder;

    /** Geometric over arithmetic mean of the Hann-windowed power spectrum between two
        frequencies: about 0.56 for noise, near 0 for a spectrum of lines. */
    double spectralFlatness (const std::vector<float>& x, double lowHz, double highHz)
    {
        juce::dsp::FFT fft (fftOrder);
        std::vector<float> bins (2 * fftSize, 0.0f);
        for (int i = 0; i < fftSize && i < (int) x.size(); ++i)
            bins[(size_t) i] =
                x[(size_t) i] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / fftSize));
        fft.performFrequencyOnlyForwardTransform (bins.data());

        const auto binHz = sampleRate / fftSize;
        double logSum = 0.0, sum = 0.0;
        int count = 0;
        for (auto b = (int) (lowHz / binHz); b <= (int) (highHz / binHz); ++b, ++count)
        {
            const auto power = (double) bins[(size_t) b] * bins[(size_t) b] + 1.0e-30;
            logSum += std::log (power);
            sum += power;
        }

        return std::exp (logSum / count) / (sum / count);
    }
} // namespace

//==============================================================================
struct SourceCase
{
    const char* label;
    float metal;
    float livingAmount;
    bool sameForAnySeed;
};

class HatSource : public testing::TestWithParam<SourceCase>
{};

TEST_P (HatSource, IsSeedIndependentOnlyForFullMetalWithLivingOff)
{
    auto params = plainNoise();
    params.hatMetal = GetParam().metal;

    HatRun run;
    run.livingAmount = GetParam().livingAmount;
    const auto first = mid (renderHatHit (params, run));
    run.seed = defaultSeed + 1;
    const auto second = mid (renderHatHit (params, run));

    EXPECT_EQ (first == second, GetParam().sameForAnySeed);
}

INSTANTIATE_TEST_SUITE_P (Mixes, HatSource,
                          testing::Values (SourceCase { "FullMetalIsOnlySquares", 1.0f, 0.0f, true },
                                           SourceCase { "LivingSpreadsTheStartPhases", 1.0f, 0.5f, false },
                                           SourceCase { "NoMetalIsNoise", 0.0f, 0.0f, false }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

struct FlatnessCase
{
    const char* label;
    float metal;
    double minFlatness, maxFlatness;
};

class HatSpectrum : public testing::TestWithParam<FlatnessCase>
{};

TEST_P (HatSpectrum, IsFlatForNoiseAndMadeOfLinesForMetal)
{
    auto params = plainNoise();
    params.hatMetal = GetParam().metal;
    params.hatOpenDecay = 2000.0f;

    HatRun run;
    run.openHat = true;
    run.numSamples = fftSize;
    const auto flatness = spectralFlatness (mid (renderHatHit (params, run)), 2000.0, 8000.0);

    EXPECT_GT (flatness, GetParam().minFlatness);
    EXPECT_LT (flatness, GetParam().maxFlatness);
}

INSTANTIATE_TEST_SUITE_P (Mixes, HatSpectrum,
                          testing::Values (FlatnessCase { "Noise", 0.0f, 0.4, 1.0 },
                                           FlatnessCase { "Squares", 1.0f, 0.0, 0.05 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
struct DecayCase
{
    const char* label;
    bool openHat;
    float decayMs;
};

class HatDecay : public testing::TestWithParam<DecayCase>
{};

TEST_P (HatDecay, FallsSixtyDecibelsInItsDecayTimeThenEnds)
{
    auto params = plainNoise();
    params.hatClosedDecay = params.hatOpenDecay = 10.0f;
    (GetParam().openHat ? params.hatOpenDecay : params.hatClosedDecay) = GetParam().decayMs;

    const auto decaySamples = (int) (GetParam().decayMs * 48.0f);
    HatRun run;
    run.openHat = GetParam().openHat;
    run.numSamples = 2 * decaySamples;
    const auto hit = renderHatHit (params, run);
    const auto signal = mid (hit);

    const auto measureStart = 480;
    const auto drop =
        20.0
        * std::log10 (windowRms (signal, measureStart + decaySamples, 480) / windowRms (signal, measureStart, 480));
    EXPECT_NEAR (drop, -60.0, 2.0);

    // Without fizz the voice ends when the body is 80 dB down.
    ASSERT_TRUE (hit.ended);
    EXPECT_NEAR (hit.endAge, std::log (1.0e4) / 6.9 * decaySamples, 0.01 * decaySamples);
}

INSTANTIATE_TEST_SUITE_P (Hats, HatDecay,
                          testing::Values (DecayCase { "Closed", false, 100.0f }, DecayCase { "Open", true, 800.0f }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (HatVoice, FizzOutlastsTheBodyAndKeepsTheVoiceAlive)
{
    auto params = plainNoise();
    params.hatClosedDecay = 100.0f;
    params.hatFizz = 0.5f;

    HatRun run;
    run.numSamples = 2 * 4800;
    const auto hit = renderHatHit (params, run);
    const auto signal = mid (hit);

    // The fizz envelope falls 1.5 times slower; 0.5 * fizzEnv reaches 0.0001 at about 1.85 decays.
    ASSERT_TRUE (hit.ended);
    EXPECT_NEAR (hit.endAge, 1.5 * std::log (5000.0) / 6.9 * 4800, 48);
    EXPECT_GT (windowRms (signal, 6720, 480), 0.0f);
}

TEST (HatVoice, CutoffBelowTheFloorActsAsTheFloor)
{
    auto params = livingOff();
    params.hatCutoff = 100.0f;
    const auto low = renderHatHit (params, {});
    params.hatCutoff = 300.0f;
    const auto floor = renderHatHit (params, {});

    EXPECT_EQ (low.left, floor.left);
    EXPECT_EQ (low.right, floor.right);
}

TEST (HatVoice, AttackFadesInFromSilenceAndZeroAttackStartsAtFullLevel)
{
    auto params = plainNoise();
    params.hatMetal = 1.0f;
    params.hatAttack = 5.0f;
    const auto slow = mid (renderHatHit (params, {}));
    EXPECT_EQ (slow[0], 0.0f);
    EXPECT_LT (windowRms (slow, 0, 48), 0.3f * windowRms (slow, 240, 48));

    params.hatAttack = 0.0f;
    const auto instant = mid (renderHatHit (params, {}));
    EXPECT_NE (instant[0], 0.0f);
    EXPECT_GT (windowRms (instant, 0, 48), 0.5f * windowRms (instant, 240, 48));
}

//==============================================================================
TEST (HatVoice, WidthZeroGivesIdenticalChannelsAndTheSendFollowsTheOutput)
{
    auto params = livingOff();
    params.hatWidth = 0.0f;
    const auto mono = renderHatHit (params, {});
    EXPECT_EQ (mono.left, mono.right);

    params.hatWidth = 0.4f;
    const auto wide = renderHatHit (params, {});
    EXPECT_NE (wide.left, wide.right);

    ASSERT_FLOAT_EQ (wide.send, params.hatSpace);
    for (size_t i = 0; i < wide.left.size(); ++i)
    {
        ASSERT_EQ (wide.sendLeft[i], wide.send * wide.left[i]) << i;
        ASSERT_EQ (wide.sendRight[i], wide.send * wide.right[i]) << i;
    }
}

TEST (HatVoice, RendersTheSameSamplesInOneCallOrInOddChunks)
{
    KitParams params; // Living targets, fizz and attack tone on
    HatRun run;
    run.openHat = true;
    run.numSamples = 30000;
    run.livingAmount = 0.5f;
    run.chunks = { 30000 };
    const auto whole = renderHatHit (params, run);
    run.chunks = { 37, 1, 64, 13, 255 };
    const auto chunked = renderHatHit (params, run);

    EXPECT_EQ (whole.left, chunked.left);
    EXPECT_EQ (whole.right, chunked.right);
    EXPECT_EQ (whole.sendLeft, chunked.sendLeft);
    EXPECT_EQ (whole.seedAfterRender, chunked.seedAfterRender);
}

//==============================================================================
struct DrawCase
{
    const char* label;
    bool openHat;
    bool closedTargets, openTargets;
    float fizz;
    int expectedSetupDraws;
    int expectedRenderDraws; // over 500 samples
};

class HatDraws : public testing::TestWithParam<DrawCase>
{};

TEST_P (HatDraws, FollowTheHatsOwnSwitchesAndTheFizz)
{
    const auto& c = GetParam();
    KitParams params;
    params.hatLivFilter = params.hatLivReso = params.hatLivPitch = params.hatLivEnv = c.closedTargets;
    params.openHatLivFilter = params.openHatLivReso = params.openHatLivPitch = params.openHatLivEnv = c.openTargets;
    params.hatFizz = c.fizz;

    HatRun run;
    run.openHat = c.openHat;
    run.numSamples = 500;
    const auto hit = renderHatHit (params, run);
    ASSERT_FALSE (hit.ended);

    juce::Random reference (defaultSeed);
    for (int i = 0; i < c.expectedSetupDraws; ++i)
        reference.nextFloat();
    EXPECT_EQ (hit.seedAfterSetup, reference.getSeed());

    for (int i = 0; i < c.expectedRenderDraws; ++i)
        reference.nextFloat();
    EXPECT_EQ (hit.seedAfterRender, reference.getSeed());
}

// Six start phases always; two noise draws per sample, plus a fizz draw per sample and a
// hold value every 16 samples at 48 kHz when fizz is on.
INSTANTIATE_TEST_SUITE_P (Switches, HatDraws,
                          testing::Values (DrawCase { "ClosedTargetsOff", false, false, true, 0.0f, 6, 1000 },
                                           DrawCase { "ClosedTargetsOnWithFizz", false, true, false, 0.2f, 10, 1532 },
                                           DrawCase { "OpenIgnoresClosedSwitches", true, true, false, 0.0f, 6, 1000 },
                                           DrawCase { "OpenTargetsOnWithFizz", true, false, true, 0.2f, 10, 1532 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });
