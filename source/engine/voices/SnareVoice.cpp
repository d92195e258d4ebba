#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/SnareVoice.h"
#include "engine/dsp/DrawSequence.h"
#include "engine/voices/Voice.h"
#include "engine/dsp/SampleLanes.h"

#include <cstring>

namespace
{
    constexpr float snareTrim = 0.45f;
    constexpr float silence = 0.0001f;

    /** The fixed constants of one snare type. */
    struct SnareType
    {
        float osc1Hz, osc2Hz, osc1Amp, osc2Amp, pitchDrop;
        float wireLevel, clickLevel, wireDecay, lowPassHz, highPassHz;
    };

    constexpr SnareType snareTypes[] = {
        { 185.0f, 330.0f, 0.8f, 0.45f, 0.6f, 1.0f, 0.6f, 1.0f, 10000.0f, 1400.0f }, // 909
        { 238.0f, 476.0f, 0.9f, 0.5f, 0.25f, 0.55f, 0.3f, 0.8f, 9000.0f, 2000.0f }, // 808
        { 200.0f, 350.0f, 0.15f, 0.06f, 0.5f, 1.15f, 0.35f, 1.0f, 13000.0f, 2500.0f }, // Trance
        { 455.0f, 1700.0f, 0.7f, 0.5f, 0.1f, 0.5f, 1.0f, 0.35f, 12000.0f, 3500.0f }, // Rim
        { 165.0f, 290.0f, 0.95f, 0.4f, 0.9f, 1.0f, 0.5f, 1.1f, 7500.0f, 900.0f }, // Synthwave
        { 290.0f, 520.0f, 0.7f, 0.35f, 0.35f, 0.9f, 0.8f, 0.6f, 14000.0f, 2500.0f }, // Tight
    };

    const SnareType& snareType (int index) noexcept
    {
        return index >= 1 && index <= 5 ? snareTypes[index] : snareTypes[0];
    }
} // namespace

void setUpSnare (Voice& voice, VoiceContext& context)
{
    using namespace dsp_rules;

    const auto& p = context.params;
    const auto& type = snareType (p.snareType);
    auto& s = voice.snare;
    const auto sr = context.sampleRateF;
    const auto rate = context.sampleRate;

    const auto dPitch = context.livingDeviation (p.snareLivPitch, 1.0f);
    const auto dTone = context.livingDeviation (p.snareLivTone, 0.6f);
    const auto dEnv = context.livingDeviation (p.snareLivEnv, 0.4f);

    const auto pitch = detmath::pow (2.0f, (dPitch + p.snareTune + context.semitoneOffset) / 12.0f);
    const auto tone = detmath::pow (2.0f, 1.5f * p.snareTone + dTone);
    const auto envScale = detmath::pow (2.0f, dEnv);

    s.inc1 = type.osc1Hz * pitch / sr;
    s.inc2 = type.osc2Hz * pitch / sr;

    s.drop = type.pitchDrop;
    s.pitchStep = decayCoefficient (0.045, rate);

    const auto bodyTime = p.snareBody * 0.001f * envScale;
    s.env1Step = decayCoefficient (bodyTime, rate);
    s.env2Step = decayCoefficient (0.55f * bodyTime, rate);

    s.wireStep = decayCoefficient (0.001f * p.snareDecay * envScale * type.wireDecay, rate);

    s.clickStep = decayCoefficient (0.01, rate);
    s.clickLevel = type.clickLevel;

    s.amp1 = type.osc1Amp * (1.0f - 0.75f * p.snareSnap);
    s.amp2 = type.osc2Amp * (1.0f - 0.75f * p.snareSnap);
    s.wireLevel = (0.25f + 0.9f * p.snareSnap) * type.wireLevel;

    s.highPass = SvfCoefficients::make (std::min (12000.0f, type.highPassHz * pitch * tone), butterworthDamping, rate);
    s.lowPass = SvfCoefficients::make (type.lowPassHz * pitch * tone, butterworthDamping, rate);

    voice.level = levelGain (p.snareLevel, snareTrim);
    voice.width = p.snareWidth;
    voice.send = p.snareSpace;
}

namespace
{
    constexpr int blockLength = 128; // samples per stage pass; the stage arrays live on the stack

    using Lanes = float __attribute__ ((vector_size (16))); // the mid and side noise paths, two lanes spare

    /** The stage arrays of one block. */
    struct SnareBlock
    {
        int length = 0; // samples the voice sounds in this block

        double phases1[blockLength], phases2[blockLength];
        float env1[blockLength], env2[blockLength], wires[blockLength], clickEnv[blockLength], gain[blockLength];
        float sines1[blockLength], sines2[blockLength];
    };

    /** Phases, envelopes, gains and the end test, sample by sample: short chains of adds and
        multiplies. None of them depends on a random number. */
    void runEnvelopes (Voice& voice, SnareBlock& block, int numSamples) noexcept
    {
        auto& s = voice.snare;
        auto phase1 = s.phase1, phase2 = s.phase2;
        auto pitchEnv = s.pitchEnv, env1 = s.env1, env2 = s.env2, wireEnv = s.wireEnv, clickEnv = s.clickEnv;
        auto fadeGain = voice.fadeGain;
        const auto level = voice.level, fadeStep = voice.fadeStep;
        block.length = numSamples;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto pitchMod = 1.0f + s.drop * pitchEnv;
            dsp_rules::advancePhase (phase1, pitchMod * s.inc1);
            dsp_rules::advancePhase (phase2, pitchMod * s.inc2);
            block.phases1[i] = phase1;
            block.phases2[i] = phase2;

            block.env1[i] = env1;
            block.env2[i] = env2;
            block.wires[i] = s.wireLevel * wireEnv;
            block.clickEnv[i] = clickEnv;
            block.gain[i] = level * fadeGain;

            pitchEnv *= s.pitchStep;
            env1 *= s.env1Step;
            env2 *= s.env2Step;
            wireEnv *= s.wireStep;
            clickEnv *= s.clickStep;
            fadeGain *= fadeStep;

            if (fadeGain < silence || (wireEnv < silence && env1 < silence))
            {
                block.length = i + 1;
                voice.active = false;
                break;
            }
        }

        s.phase1 = phase1;
        s.phase2 = phase2;
        s.pitchEnv = pitchEnv;
        s.env1 = env1;
        s.env2 = env2;
        s.wireEnv = wireEnv;
        s.clickEnv = clickEnv;
        voice.fadeGain = fadeGain;
    }

    /** The two body sines of each sample, neighbouring samples of one oscillator side by side:
        they nearly always share a quadrant, which the lane forms run fastest on. */
    void sines (SnareBlock& block) noexcept
    {
        dsp_rules::sines (block.phases1, block.sines1, block.length);
        dsp_rules::sines (block.phases2, block.sines2, block.length);
    }

    /** The wire filters, mid and side side by side in the lanes of one filter pair, and the
        output. */
    void filterAndMix (Voice& voice, juce::Random& random, const SnareBlock& block,
                       const VoiceBuffers& buffers) noexcept
    {
        using LaneFilter = dsp_rules::BasicSvfState<Lanes>;
        using LaneCoefficients = dsp_rules::BasicSvfCoefficients<Lanes>;

        auto& s = voice.snare;
        const auto width = voice.width, send = voice.send;
        float* const left = buffers.left;
        float* const right = buffers.right;
        float* const sendLeft = buffers.sendLeft;
        float* const sendRight = buffers.sendRight;

        const auto& hp = s.highPass;
        const auto& lp = s.lowPass;
        const LaneCoefficients highPassLanes { Lanes { hp.k, hp.k, 0.0f, 0.0f }, Lanes { hp.a1, hp.a1, 0.0f, 0.0f },
                                               Lanes { hp.a2, hp.a2, 0.0f, 0.0f }, Lanes { hp.a3, hp.a3, 0.0f, 0.0f } };
        const LaneCoefficients lowPassLanes { Lanes { lp.k, lp.k, 0.0f, 0.0f }, Lanes { lp.a1, lp.a1, 0.0f, 0.0f },
                                              Lanes { lp.a2, lp.a2, 0.0f, 0.0f }, Lanes { lp.a3, lp.a3, 0.0f, 0.0f } };
        LaneFilter highPasses { Lanes { s.midHighPass.ic1, s.sideHighPass.ic1, 0.0f, 0.0f },
                                Lanes { s.midHighPass.ic2, s.sideHighPass.ic2, 0.0f, 0.0f } };
        LaneFilter lowPasses { Lanes { s.midLowPass.ic1, s.sideLowPass.ic1, 0.0f, 0.0f },
                               Lanes { s.midLowPass.ic2, s.sideLowPass.ic2, 0.0f, 0.0f } };

        float midWires[blockLength], sideWires[blockLength], noiseA[blockLength];

        // The two draws of each sample (noiseA, then noiseB) are made in the filter loop: their
        // work fills the time the filters' chains leave the processor waiting.
        auto seed = (juce::uint64) random.getSeed();

        for (int i = 0; i < block.length; ++i)
        {
            const auto seedA = DrawSequence::ahead (seed, 1);
            const auto seedB = DrawSequence::ahead (seed, 2);
            seed = seedB;
            const Lanes x { DrawSequence::toNoise (seedA), DrawSequence::toNoise (seedB), 0.0f, 0.0f };
            const auto w = lowPasses.process (highPasses.process (x, highPassLanes).high, lowPassLanes).low;
            midWires[i] = w[0];
            sideWires[i] = w[1];
            noiseA[i] = x[0];
        }

        // Assigned rather than setSeed(), which would first look up JUCE's system generator.
        random = juce::Random ((juce::int64) seed);

        // The mix is independent from sample to sample: four at a time in vector lanes, each
        // lane doing one sample's arithmetic in the same order.
        const auto amp1 = s.amp1, amp2 = s.amp2, clickLevel = s.clickLevel;
        const auto mix = [&] (auto zero, int i)
        {
            using Sample = decltype (zero);
            const auto load = [i] (const float* source) { return sample_lanes::load<Sample> (source + i); };
            const auto addTo = [i] (float* target, Sample x) { sample_lanes::addTo (target + i, x); };

            const auto wires = load (block.wires);
            const auto g = load (block.gain);

            const auto mid =
                (load (midWires) * wires + load (block.sines1) * amp1 * load (block.env1)
                 + load (block.sines2) * amp2 * load (block.env2) + clickLevel * load (block.clickEnv) * load (noiseA))
                * g;
            const auto side = g * width * wires * load (sideWires);

            addTo (left, mid + side);
            addTo (right, mid - side);
            addTo (sendLeft, send * (mid + side));
            addTo (sendRight, send * (mid - side));
        };

        int i = 0;

        for (; i + 4 <= block.length; i += 4)
            mix (Lanes {}, i);

        for (; i < block.length; ++i)
            mix (0.0f, i);

        s.midHighPass = { highPasses.ic1[0], highPasses.ic2[0] };
        s.sideHighPass = { highPasses.ic1[1], highPasses.ic2[1] };
        s.midLowPass = { lowPasses.ic1[0], lowPasses.ic2[0] };
        s.sideLowPass = { lowPasses.ic1[1], lowPasses.ic2[1] };
    }
} // namespace

void renderSnare (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    // Stage by stage over blocks: every value is computed with the same operations in the same
    // order as a plain per-sample loop would; the sines, draws and filters of a block no longer
    // wait for one another.
    for (int done = 0; done < numSamples && voice.active;)
    {
        const auto length = std::min (blockLength, numSamples - done);
        SnareBlock block;

        runEnvelopes (voice, block, length);
        sines (block);
        filterAndMix (voice, context.random, block,
                      { buffers.left + done, buffers.right + done, buffers.sendLeft + done, buffers.sendRight + done });

        voice.age += block.length;
        done += length;
    }
}
