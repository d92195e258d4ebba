// The hat's block renderer against the plain per-sample routine: the same voice set up once,
// rendered by both in the same chunks, must give the same sample bits, end on the same sample
// and leave the generator at the same seed, across hit settings, sample rates and block splits.

#include "HatReference.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <tuple>

namespace
{
    struct HatSetting
    {
        const char* label;
        bool openHat = false;
        std::function<void (KitParams&)> adjust = [] (KitParams&) {};
        float livingAmount = 0.0f;
        float semitones = 0.0f;
        int chokeAfter = -1; // samples after which a choke fade starts; -1 for none
    };

    void PrintTo (const HatSetting& setting, std::ostream* os) { *os << setting.label; }

    struct Split
    {
        const char* label;
        std::vector<int> chunks;
    };

    using RenderFunction = void (*) (Voice&, VoiceContext&, const VoiceBuffers&, int);

    struct Rendered
    {
        std::vector<float> channels[4];
        int endAge = 0;
        bool ended = false;
        juce::int64 seed = 0;
    };

    Rendered renderWith (RenderFunction render, const HatSetting& setting, double sampleRate, const Split& split)
    {
        KitParams params;
        const auto living = setting.livingAmount > 0.0f;
        params.hatLivFilter = params.hatLivReso = params.hatLivPitch = params.hatLivEnv = living;
        params.openHatLivFilter = params.openHatLivReso = params.openHatLivPitch = params.openHatLivEnv = living;
        setting.adjust (params);

        juce::Random random (917);
        VoiceContext context {
            params, random, sampleRate, (float) sampleRate, setting.livingAmount, setting.semitones
        };
        Voice voice;
        voice.sound = setting.openHat ? 4 : 3;
        voice.active = true;
        setUpHat (voice, context, setting.openHat);
        context.livingAmount = 0.0f;
        context.semitoneOffset = 0.0f;

        // Half a second at most: long enough for every stage to settle, short enough for the reference.
        const auto numSamples = (int) (0.5 * sampleRate);
        const auto largest = (size_t) *std::max_element (split.chunks.begin(), split.chunks.end());
        std::vector<float> buffers[4];
        Rendered result;

        for (size_t chunk = 0, done = 0; (int) done < numSamples; ++chunk)
        {
            const auto n = (size_t) std::min (split.chunks[chunk % split.chunks.size()], numSamples - (int) done);

            // A pattern rather than zeros, so that anything added after the voice ended shows.
            for (size_t ch = 0; ch < 4; ++ch)
            {
                buffers[ch].resize (largest);
                for (size_t i = 0; i < largest; ++i)
                    buffers[ch][i] = 0.001f * (float) ((i + ch) % 5);
            }

            render (voice, context, { buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data() },
                    (int) n);

            for (size_t ch = 0; ch < 4; ++ch)
                result.channels[ch].insert (result.channels[ch].end(), buffers[ch].begin(),
                                            buffers[ch].begin() + (long) n);

            done += n;

            if (setting.chokeAfter >= 0 && (int) done >= setting.chokeAfter && voice.fadeStep == 1.0f)
                voice.fadeStep = dsp_rules::decayCoefficient (0.008, sampleRate);
        }

        result.endAge = voice.age;
        result.ended = ! voice.active;
        result.seed = random.getSeed();
        return result;
    }

    /** Index of the first sample whose bits differ, or -1. */
    long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
                return (long) i;

        return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
    }

    // clang-format off
    const HatSetting settings[] = {
        { "ClosedDefaults" },
        { "OpenDefaults", true },
        { "PlainNoise", false, [] (KitParams& p) { p.hatMetal = 0.0f; p.hatFizz = 0.0f; p.hatAttack = 0.0f; p.hatAttackTone = 0.0f; } },
        { "FullMetalFullFizzLongDecay", true, [] (KitParams& p) { p.hatMetal = 1.0f; p.hatFizz = 1.0f; p.hatAttack = 5.0f; p.hatAttackTone = 1.0f; p.hatOpenDecay = 2000.0f; } },
        { "NegativeAttackTone", true, [] (KitParams& p) { p.hatAttack = 0.0f; p.hatAttackTone = -1.0f; } },
        { "SlowAttackFullFizzNoTone", false, [] (KitParams& p) { p.hatMetal = 0.3f; p.hatFizz = 1.0f; p.hatAttack = 20.0f; p.hatAttackTone = 0.0f; } },
        { "ResonantNarrowWide", true, [] (KitParams& p) { p.hatReso = 1.0f; p.hatCutoff = 100.0f; p.hatTone = 2000.0f; p.hatAttackTone = 1.0f; p.hatWidth = 1.0f; } },
        { "MonoShortDecay", false, [] (KitParams& p) { p.hatWidth = 0.0f; p.hatClosedDecay = 5.0f; p.hatAttack = 5.0f; p.hatFizz = 0.0f; } },
        { "LivingFull", true, [] (KitParams&) {}, 1.0f },
        { "LivingHalfNegativeReso", false, [] (KitParams& p) { p.hatReso = 0.0f; p.hatFizz = 0.6f; }, 0.5f },
        { "FullMetalFourOctavesUp", true, [] (KitParams& p) { p.hatMetal = 1.0f; p.hatPitch = 12.0f; }, 0.0f, 36.0f },
        { "FullMetalFourOctavesDown", true, [] (KitParams& p) { p.hatMetal = 1.0f; p.hatPitch = -12.0f; }, 0.3f, -36.0f },
        { "ChokedMidway", true, [] (KitParams& p) { p.hatFizz = 1.0f; p.hatOpenDecay = 2000.0f; }, 0.0f, 0.0f, 1000 },
        { "ChokedDuringTheAttack", false, [] (KitParams& p) { p.hatAttack = 20.0f; }, 0.0f, 0.0f, 300 },
    };

    const Split splits[] = {
        { "OneSampleAtATime", { 1 } },
        { "Blocks64", { 64 } },
        { "Blocks256", { 256 } },
        { "Ragged", { 7, 333, 1, 128, 50, 129 } },
    };
    // clang-format on

    using ReferenceCase = std::tuple<HatSetting, double>;
} // namespace

class HatBlockRenderer : public testing::TestWithParam<ReferenceCase>
{};

TEST_P (HatBlockRenderer, EqualsThePerSampleRoutineBitForBitInEverySplit)
{
    const auto& [setting, sampleRate] = GetParam();

    for (const auto& split : splits)
    {
        SCOPED_TRACE (split.label);
        const auto fast = renderWith (renderHat, setting, sampleRate, split);
        const auto reference = renderWith (hat_reference::renderHat, setting, sampleRate, split);

        const char* names[] = { "left", "right", "send left", "send right" };
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ (firstDifference (fast.channels[ch], reference.channels[ch]), -1) << names[ch];

        EXPECT_EQ (fast.endAge, reference.endAge);
        EXPECT_EQ (fast.ended, reference.ended);
        EXPECT_EQ (fast.seed, reference.seed) << "a different number of draws";
    }
}

namespace
{
    std::string caseName (const testing::TestParamInfo<ReferenceCase>& info)
    {
        const auto& setting = std::get<0> (info.param);
        const auto sampleRate = std::get<1> (info.param);
        return std::string (setting.label) + "At" + std::to_string ((int) sampleRate);
    }
} // namespace

INSTANTIATE_TEST_SUITE_P (Hats, HatBlockRenderer,
                          testing::Combine (testing::ValuesIn (settings),
                                            testing::Values (22050.0, 44100.0, 48000.0, 96000.0)),
                          caseName);
