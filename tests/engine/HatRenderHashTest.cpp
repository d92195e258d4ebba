// Pins the hat's exact output: every case renders a hit to a fingerprint of the raw sample bits
// and the generator state afterwards. The figures were first recorded from the straightforward
// per-sample routine (and again when the engine moved to its own math functions); the engine's
// renderer and that routine, kept in HatReference, must both reproduce them bit for bit, draw
// for draw.

#include "EngineTestSupport.h"
#include "HatReference.h"
#include "engine/voices/Voice.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
    /** FNV-1a over raw bytes, 64 bits. */
    struct Fingerprint
    {
        juce::uint64 value = 0xcbf29ce484222325ull;

        void add (const void* data, size_t size)
        {
            const auto* bytes = static_cast<const unsigned char*> (data);
            for (size_t i = 0; i < size; ++i)
                value = (value ^ bytes[i]) * 0x100000001b3ull;
        }

        void add (const std::vector<float>& samples) { add (samples.data(), samples.size() * sizeof (float)); }

        template <typename T>
        void addValue (T x)
        {
            add (&x, sizeof (x));
        }
    };

    struct HashCase
    {
        const char* label;
        bool openHat = false;
        float metal = 0.6f, fizz = 0.2f, attackMs = 0.3f, attackTone = 0.2f;
        std::vector<int> chunks { 64 };
        float livingAmount = 0.0f;
        int chokeAfter = -1; // samples after which a choke fade starts; -1 for none
        double sampleRate = 48000.0;
        float decayMs = 0.0f; // 0 keeps the default decay of the hat
        float reso = 0.2f, cutoff = 7000.0f, tone = 16000.0f, width = 0.4f;
        float pitch = 0.0f, semitones = 0.0f;
        int numSamples = 48000;
        juce::uint64 expectedHash = 0;
        juce::int64 expectedSeed = 0;
    };

    struct HashResult
    {
        juce::uint64 hash = 0;
        juce::int64 seed = 0;
        int endAge = 0;
        bool ended = false;
    };

    /** Renders one hit in chunks into buffers that already hold a pattern, so that samples
        added after the voice ended would show. */
    using RenderFunction = void (*) (Voice&, VoiceContext&, const VoiceBuffers&, int);

    HashResult renderCase (const HashCase& c, RenderFunction render)
    {
        KitParams params;
        const auto living = c.livingAmount > 0.0f;
        params.hatLivFilter = params.hatLivReso = params.hatLivPitch = params.hatLivEnv = living;
        params.openHatLivFilter = params.openHatLivReso = params.openHatLivPitch = params.openHatLivEnv = living;
        params.hatMetal = c.metal;
        params.hatFizz = c.fizz;
        params.hatAttack = c.attackMs;
        params.hatAttackTone = c.attackTone;
        params.hatReso = c.reso;
        params.hatCutoff = c.cutoff;
        params.hatTone = c.tone;
        params.hatWidth = c.width;
        params.hatPitch = c.pitch;
        if (c.decayMs > 0.0f)
            (c.openHat ? params.hatOpenDecay : params.hatClosedDecay) = c.decayMs;

        juce::Random random (4242);
        VoiceContext context { params, random, c.sampleRate, (float) c.sampleRate, c.livingAmount, c.semitones };
        Voice voice;
        voice.sound = c.openHat ? 4 : 3;
        voice.active = true;
        setUpHat (voice, context, c.openHat);
        context.semitoneOffset = 0.0f;

        Fingerprint fingerprint;
        const auto largest = (size_t) *std::max_element (c.chunks.begin(), c.chunks.end());
        std::vector<float> buffers[4];
        for (auto& b : buffers)
            b.resize (largest);

        int rendered = 0;
        bool choked = false;

        for (size_t chunk = 0; rendered < c.numSamples; ++chunk)
        {
            const auto n = std::min (c.chunks[chunk % c.chunks.size()], c.numSamples - rendered);

            for (size_t ch = 0; ch < 4; ++ch)
                for (size_t i = 0; i < largest; ++i)
                    buffers[ch][i] = 0.001f * (float) ((i + ch) % 7);

            render (voice, context, { buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data() }, n);

            for (auto& b : buffers)
                fingerprint.add (b.data(), (size_t) n * sizeof (float));

            rendered += n;

            if (c.chokeAfter >= 0 && rendered >= c.chokeAfter && ! choked)
            {
                voice.fadeStep = dsp_rules::decayCoefficient (0.008, c.sampleRate);
                choked = true;
            }
        }

        HashResult result;
        result.ended = ! voice.active;
        result.endAge = voice.age;
        fingerprint.addValue (result.endAge);
        fingerprint.addValue (result.ended);
        result.hash = fingerprint.value;
        result.seed = random.getSeed();
        return result;
    }

    void PrintTo (const HashCase& c, std::ostream* os) { *os << c.label; }

    HashCase make (const char* label, bool openHat)
    {
        HashCase c;
        c.label = label;
        c.openHat = openHat;
        return c;
    }

    // clang-format off
    std::vector<HashCase> hashCases()
    {
        std::vector<HashCase> cases;

        auto c = make ("ClosedDefaults", false);
        c.expectedHash = 0x8478893c31c91b2ull; c.expectedSeed = 112571790867641;
        cases.push_back (c);

        c = make ("OpenDefaultsInFullChunks", true);
        c.chunks = { 256 };
        c.expectedHash = 0x3983f47f438d48bfull; c.expectedSeed = 30824185110796;
        cases.push_back (c);

        c = make ("ClosedPlainNoiseOneSampleAtATime", false);
        c.metal = 0.0f; c.fizz = 0.0f; c.attackMs = 0.0f; c.attackTone = 0.0f;
        c.chunks = { 1 };
        c.expectedHash = 0x2ad2520c1e12f46bull; c.expectedSeed = 167589307860130;
        cases.push_back (c);

        c = make ("OpenFullMetalFullFizzLongDecay", true);
        c.metal = 1.0f; c.fizz = 1.0f; c.attackMs = 5.0f; c.attackTone = 1.0f;
        c.decayMs = 2000.0f; c.numSamples = 30000;
        c.chunks = { 333 };
        c.expectedHash = 0x96a06700ecfaec55ull; c.expectedSeed = 267228019600253;
        cases.push_back (c);

        c = make ("OpenNegativeAttackTone", true);
        c.attackMs = 0.0f; c.attackTone = -1.0f;
        c.chunks = { 333 };
        c.expectedHash = 0xfd1320d11f96cb24ull; c.expectedSeed = 30824185110796;
        cases.push_back (c);

        c = make ("ClosedFullFizzSlowAttackNoTone", false);
        c.metal = 1.0f; c.fizz = 1.0f; c.attackMs = 5.0f; c.attackTone = 0.0f;
        c.chunks = { 1, 7, 256, 333, 100 };
        c.expectedHash = 0xdbe7ce3c98d0e73full; c.expectedSeed = 264517500463542;
        cases.push_back (c);

        c = make ("OpenChokedMidRender", true);
        c.fizz = 1.0f; c.decayMs = 2000.0f; c.chokeAfter = 1000;
        c.chunks = { 100 };
        c.expectedHash = 0x8841e4bce27fe04cull; c.expectedSeed = 114971560407730;
        cases.push_back (c);

        c = make ("ClosedChokedDuringTheAttack", false);
        c.metal = 0.0f; c.fizz = 0.2f; c.attackMs = 20.0f; c.chokeAfter = 300;
        c.chunks = { 50, 333 };
        c.expectedHash = 0x63434e05fd3bb9a1ull; c.expectedSeed = 152902922919128;
        cases.push_back (c);

        c = make ("OpenLivingFull", true);
        c.livingAmount = 1.0f;
        c.chunks = { 37, 1, 64, 13, 255 };
        c.expectedHash = 0x6bd597da43dbf26aull; c.expectedSeed = 144389904637660;
        cases.push_back (c);

        c = make ("ClosedLivingWithFullFizz", false);
        c.livingAmount = 0.5f; c.fizz = 1.0f; c.attackTone = -0.5f;
        c.chunks = { 333 };
        c.expectedHash = 0xc84730d1bc06860cull; c.expectedSeed = 259381922950586;
        cases.push_back (c);

        c = make ("ClosedAt44100", false);
        c.sampleRate = 44100.0;
        c.chunks = { 256, 333 };
        c.expectedHash = 0x74df7fcf1da76b4cull; c.expectedSeed = 161066553397400;
        cases.push_back (c);

        c = make ("ClosedEndsJustAfterTheAttack", false);
        c.fizz = 0.0f; c.attackMs = 5.0f; c.decayMs = 5.0f;
        c.chunks = { 96 };
        c.expectedHash = 0x50887fdd69bd9a03ull; c.expectedSeed = 161114022807418;
        cases.push_back (c);

        c = make ("OpenResonantNarrowBandWide", true);
        c.reso = 1.0f; c.cutoff = 300.0f; c.tone = 2000.0f; c.attackTone = 1.0f; c.width = 1.0f;
        c.fizz = 0.0f; c.metal = 0.6f;
        c.chunks = { 333 };
        c.expectedHash = 0x3a69ca47e7d4d1feull; c.expectedSeed = 157102883502712;
        cases.push_back (c);

        c = make ("OpenMonoFizzOnlyTail", true);
        c.width = 0.0f; c.fizz = 0.2f; c.metal = 0.0f; c.attackMs = 1.0f;
        c.chunks = { 7 };
        c.expectedHash = 0xbd58ad4644e051e8ull; c.expectedSeed = 30824185110796;
        cases.push_back (c);

        // Squares far above and below the usual range: steps on nearly every sample, and
        // steps further apart than a whole render call.
        c = make ("OpenFullMetalFourOctavesUp", true);
        c.metal = 1.0f; c.fizz = 0.0f; c.pitch = 12.0f; c.semitones = 36.0f;
        c.chunks = { 256, 3 };
        c.numSamples = 20000;
        c.expectedHash = 0x2298cbef453e46ecull; c.expectedSeed = 10010001206176;
        cases.push_back (c);

        c = make ("OpenFullMetalFourOctavesDown", true);
        c.metal = 1.0f; c.fizz = 0.2f; c.pitch = -12.0f; c.semitones = -36.0f; c.livingAmount = 0.3f;
        c.chunks = { 333, 256, 1 };
        c.numSamples = 20000;
        c.expectedHash = 0x9c0e165f5360a264ull; c.expectedSeed = 233787275106046;
        cases.push_back (c);

        c = make ("ClosedMetalAt96k", false);
        c.metal = 0.8f; c.sampleRate = 96000.0; c.pitch = 5.0f;
        c.chunks = { 192 };
        c.expectedHash = 0xee3e59a7bed73f95ull; c.expectedSeed = 219034519802004;
        cases.push_back (c);

        return cases;
    }
    // clang-format on
} // namespace

class HatRenderHash : public testing::TestWithParam<HashCase>
{};

TEST_P (HatRenderHash, MatchesTheRecordedSamplesAndDraws)
{
    const auto& c = GetParam();

    for (const auto render : { &renderHat, &hat_reference::renderHat })
    {
        SCOPED_TRACE (render == &renderHat ? "block renderer" : "per-sample reference");
        const auto result = renderCase (c, render);

        EXPECT_EQ (result.hash, c.expectedHash) << "hash 0x" << std::hex << result.hash << "ull";
        EXPECT_EQ (result.seed, c.expectedSeed)
            << "seed " << result.seed << " (ended " << result.ended << " at age " << result.endAge << ")";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HatRenderHash, testing::ValuesIn (hashCases()),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

//==============================================================================
// Hats sharing the engine's generator: a choke and voices ending mid-chunk between other
// voices, so a single extra or missing draw changes everything after it.
TEST (HatRenderHash, EngineWithOverlappingHatsMatchesTheRecording)
{
    engine_test::ParameterTree tree;
    tree.set ("hatFizz", 100.0f);
    tree.set ("hatOpenDecay", 300.0f);
    tree.set ("hatClosedDecay", 40.0f);
    tree.set ("hatSpace", 50.0f);
    tree.set ("hatChoke", 0.0f);

    DrumEngine engine (24301);
    engine.setParameters (tree.snapshot());

    engine.trigger (4, 0, true, 1.0f, 0.0f);
    engine.trigger (3, 0, true, 0.8f, 0.0f);
    auto recording = engine_test::render (engine, 3000, { 333 });
    engine.trigger (3, 0, true, 0.6f, 2.0f);
    engine.trigger (4, 0, true, 0.9f, -3.0f);
    engine_test::renderInto (engine, recording, 5000, { 97 });

    tree.set ("hatChoke", 1.0f);
    engine.setParameters (tree.snapshot());
    engine.trigger (3, 0, true, 1.0f, 0.0f);
    engine_test::renderInto (engine, recording, 20000, { 256, 1, 64 });

    Fingerprint fingerprint;
    fingerprint.add (recording.left);
    fingerprint.add (recording.right);
    fingerprint.add (recording.reverbLeft);
    fingerprint.add (recording.reverbRight);

    EXPECT_EQ (fingerprint.value, 0x5eca26a2971a0431ull) << "hash 0x" << std::hex << fingerprint.value << "ull";
}
