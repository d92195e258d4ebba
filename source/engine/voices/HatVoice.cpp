#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/HatVoice.h"
#include "engine/dsp/DrawSequence.h"
#include "engine/voices/HatSquares.h"
#include "engine/voices/Voice.h"
#include "engine/dsp/SampleLanes.h"

#include <cstring>
#include <type_traits>
#include <xmmintrin.h>

namespace
{
    constexpr float hatTrim = 0.75f;
    constexpr float silenceThreshold = 0.0001f;
    constexpr int refreshInterval = 8;
    constexpr float refreshFloor = 0.003f;
    constexpr int blockLength = 128; // samples per stage pass; the stage arrays live on the stack
    static_assert (blockLength <= hat_squares::maxLength);

    constexpr float oscillatorFrequencies[HatState::numOscillators] = {
        205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f
    };
    constexpr double phaseOffsets[HatState::numOscillators] = { 0.0, 0.37, 0.74, 1.11, 1.48, 1.85 };

    /** Recomputes both filter pairs for the attack-tone push of the given envelope value. */
    void refreshFilters (HatState& hat, float attackToneEnv, double sampleRate) noexcept
    {
        const auto nyquistLimit = (float) (0.45 * sampleRate);
        const auto push = detmath::exp2 (1.5f * hat.attackTone * attackToneEnv);

        auto highPassFrequency = hat.highPassCutoff * push;
        auto lowPassFrequency = hat.lowPassCutoff * push;

        if (highPassFrequency < 200.0f)
            highPassFrequency = 200.0f;

        if (lowPassFrequency < 500.0f)
            lowPassFrequency = 500.0f;

        highPassFrequency = std::min (highPassFrequency, nyquistLimit);
        lowPassFrequency = std::min (lowPassFrequency, nyquistLimit);

        hat.highPass = dsp_rules::SvfCoefficients::make (highPassFrequency, 1.0f / hat.highPassQ, sampleRate);
        hat.lowPass = dsp_rules::SvfCoefficients::make (lowPassFrequency, dsp_rules::butterworthDamping, sampleRate);
    }
} // namespace

void setUpHat (Voice& voice, VoiceContext& context, bool openHat)
{
    const auto& p = context.params;
    auto& hat = voice.hat;
    const auto sampleRate = context.sampleRate;
    const auto nyquistLimit = (float) (0.45 * sampleRate);

    const auto dFilter = context.livingDeviation (openHat ? p.openHatLivFilter : p.hatLivFilter, 1.0f);
    const auto dReso = context.livingDeviation (openHat ? p.openHatLivReso : p.hatLivReso, 1.0f);
    const auto dPitch = context.livingDeviation (openHat ? p.openHatLivPitch : p.hatLivPitch, 1.0f);
    const auto dEnv = context.livingDeviation (openHat ? p.openHatLivEnv : p.hatLivEnv, 0.6f);

    const auto pitchFactor = detmath::exp2 ((1.5f * dPitch + p.hatPitch + context.semitoneOffset) / 12.0f);

    // The start phases are drawn on every hit, even with Living off, so that the draw count
    // never depends on the Living amount.
    for (int i = 0; i < HatState::numOscillators; ++i)
    {
        hat.increments[i] = oscillatorFrequencies[i] * pitchFactor / context.sampleRateF;

        const auto r = context.random.nextFloat();
        const auto start = (double) (r * context.livingAmount) + phaseOffsets[i];
        hat.phases[i] = start - std::floor (start);
    }

    hat.metal = p.hatMetal;
    hat.fizz = p.hatFizz;

    const auto highPassCutoff = detmath::exp2 (dFilter) * p.hatCutoff;
    hat.highPassCutoff = highPassCutoff < 300.0f ? 300.0f : std::min (highPassCutoff, nyquistLimit);

    const auto q = p.hatReso + 0.4f * dReso;
    hat.highPassQ = q < 0.0f ? 0.6f : 0.6f + 7.4f * std::min (q, 1.0f);
    hat.resoGain = 1.0f / (1.0f + 0.12f * (hat.highPassQ - 0.6f));

    hat.lowPassCutoff = std::min (p.hatTone, nyquistLimit);
    hat.attackTone = p.hatAttackTone;

    hat.attackSamples = (int) (0.001 * (double) p.hatAttack * sampleRate);
    const auto decayTime = (openHat ? p.hatOpenDecay : p.hatClosedDecay) * 0.001f * detmath::exp2 (dEnv);
    hat.bodyStep = dsp_rules::decayCoefficient (decayTime, sampleRate);
    hat.fizzStep = dsp_rules::decayCoefficient (1.5f * decayTime, sampleRate);
    hat.attackToneStep = dsp_rules::decayCoefficient (0.025, sampleRate);
    hat.attackToneEnv = 1.0f;
    hat.bodyEnv = 1.0f;
    hat.fizzEnv = 1.0f;

    hat.fizzPeriod = std::max (1, (int) (sampleRate / 3000.0));
    hat.fizzHeld = 1.0f;
    hat.fizzSmooth = 1.0f;
    hat.fizzHighPass = dsp_rules::SvfCoefficients::make ((float) std::min (0.4 * sampleRate, 9000.0),
                                                         dsp_rules::butterworthDamping, sampleRate);
    hat.fizzState = {};
    hat.midHighPass = {};
    hat.midLowPass = {};
    hat.sideHighPass = {};
    hat.sideLowPass = {};

    voice.level = dsp_rules::levelGain (openHat ? p.hatOpenLevel : p.hatClosedLevel, hatTrim);
    voice.width = p.hatWidth;
    voice.send = p.hatSpace;
}

namespace
{
    using Lanes = float __attribute__ ((vector_size (16))); // four single-precision lanes
    using PhasePair = double __attribute__ ((vector_size (16))); // two oscillator phases
    constexpr int numPhasePairs = HatState::numOscillators / 2;

    inline Lanes lanes (float a, float b, float c, float d) noexcept { return Lanes { a, b, c, d }; }

    /** The six oscillator phases at each sample of a block: written by the draws, read by the
        squares right after, so voices rendered together share one. */
    struct HatPhases
    {
        alignas (16) double phases[blockLength][HatState::numOscillators];
    };

    /** The stage arrays of one block, on the stack. Each stage fills its arrays for the whole
        block before the next one reads them. */
    struct HatBlock
    {
        int startAge = 0;
        int length = 0; // samples the voice sounds in this block

        // Envelopes and gains
        float amp[blockLength], gain[blockLength], toneEnv[blockLength], fizzEnv[blockLength], fizzRamp[blockLength];

        // The sum of the six squares
        float metalSum[blockLength];

        // Filter inputs: the scaled mid, side and fizz noise in the first three lanes
        alignas (16) float filterIn[blockLength][4];
        float fizzSmooth[blockLength]; // the smoothed hold value

        // Filter outputs, and the fizz layer with its gain
        float midFiltered[blockLength], sideFiltered[blockLength], fizzFiltered[blockLength], fizzOut[blockLength];
    };

    void makeGains (const Voice& voice, HatBlock& block) noexcept;

    /** Envelopes, gains and the end test. None of them depends on a random number, so the sample the voice ends on is known before anything is drawn, and
        exactly as many numbers are drawn as a sample-by-sample loop would draw. */
    void runEnvelopes (Voice& voice, HatBlock& block, int numSamples) noexcept
    {
        auto& hat = voice.hat;
        const auto startAge = block.startAge;
        const auto fizz = hat.fizz;
        const auto hasFizz = fizz > 0.0f;
        const auto attackSamples = hat.attackSamples;

        const auto fadeStep = voice.fadeStep;
        const auto bodyStep = hat.bodyStep, attackToneStep = hat.attackToneStep, fizzStep = hat.fizzStep;
        auto bodyEnv = hat.bodyEnv, attackToneEnv = hat.attackToneEnv, fizzEnvelope = hat.fizzEnv;
        auto fadeGain = voice.fadeGain;
        block.length = numSamples;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto n = startAge + i;
            float envelope, ramp;

            if (n < attackSamples)
            {
                envelope = (float) n / (float) attackSamples;
                ramp = envelope;
            }
            else
            {
                envelope = bodyEnv;
                bodyEnv *= bodyStep;
                ramp = 1.0f;
            }

            block.toneEnv[i] = attackToneEnv;
            attackToneEnv *= attackToneStep;
            block.fizzRamp[i] = ramp;
            block.fizzEnv[i] = fizzEnvelope;

            if (hasFizz)
                fizzEnvelope *= fizzStep;

            // The envelope and the fade for now; the gains are made from them below.
            block.amp[i] = envelope;
            block.gain[i] = fadeGain;
            fadeGain *= fadeStep;

            const auto tailDone =
                n >= attackSamples && bodyEnv < silenceThreshold && fizzEnvelope * fizz < silenceThreshold;

            if (fadeGain < silenceThreshold || tailDone)
            {
                block.length = i + 1;
                voice.active = false;
                break;
            }
        }

        hat.bodyEnv = bodyEnv;
        hat.attackToneEnv = attackToneEnv;
        hat.fizzEnv = fizzEnvelope;
        voice.fadeGain = fadeGain;
        makeGains (voice, block);
    }

    /** The gains from the envelopes and the fade that the envelope loop left in the block. */
    void makeGains (const Voice& voice, HatBlock& block) noexcept
    {
        const auto& hat = voice.hat;
        const auto attackBoost = 1.5f * std::max (hat.attackTone, 0.0f);
        const auto resoGain = hat.resoGain, level = voice.level;

        // Independent from sample to sample: four at a time in vector lanes.
        const auto gains = [&] (auto zero, int i)
        {
            using Sample = decltype (zero);
            const auto envelope = sample_lanes::load<Sample> (block.amp + i);
            const auto amp =
                envelope * (1.0f + attackBoost * sample_lanes::load<Sample> (block.toneEnv + i)) * resoGain;
            const auto gain = level * sample_lanes::load<Sample> (block.gain + i);
            std::memcpy (block.amp + i, &amp, sizeof (amp));
            std::memcpy (block.gain + i, &gain, sizeof (gain));
        };

        int i = 0;

        for (; i + 4 <= block.length; i += 4)
            gains (Lanes {}, i);

        for (; i < block.length; ++i)
            gains (0.0f, i);
    }

    /** The six squares from their phases at each sample, summed in oscillator order as a
        per-sample loop would. */
    void sumSquares (const HatState& hat, HatBlock& block, const HatPhases& phases) noexcept
    {
        hat_squares::sumSquares (phases.phases, hat.increments, block.length, block.metalSum);
    }

    /** The six oscillator phases, two to a vector: each lane adds and wraps exactly as a single
        phase does. */
    struct PhaseStepper
    {
        // Three named pairs, not an array: the compiler keeps an indexed array in memory, which
        // would put a store and a load into each phase's chain of adds.
        PhasePair phase0, phase1, phase2, increment0, increment1, increment2;

        explicit PhaseStepper (const HatState& hat) noexcept
            : phase0 { hat.phases[0], hat.phases[1] },
              phase1 { hat.phases[2], hat.phases[3] },
              phase2 { hat.phases[4], hat.phases[5] },
              increment0 { (double) hat.increments[0], (double) hat.increments[1] },
              increment1 { (double) hat.increments[2], (double) hat.increments[3] },
              increment2 { (double) hat.increments[4], (double) hat.increments[5] }
        {}

        /** Writes the phases of this sample and steps them on to the next. */
        void step (double* phases) noexcept
        {
            advance (phase0, increment0, phases);
            advance (phase1, increment1, phases + 2);
            advance (phase2, increment2, phases + 4);
        }

        void store (HatState& hat) const noexcept
        {
            std::memcpy (hat.phases, &phase0, sizeof (PhasePair));
            std::memcpy (hat.phases + 2, &phase1, sizeof (PhasePair));
            std::memcpy (hat.phases + 4, &phase2, sizeof (PhasePair));
        }

    private:
        static void advance (PhasePair& phase, PhasePair increment, double* phases) noexcept
        {
            using PhaseMask = long long __attribute__ ((vector_size (16)));

            // Less 1 where the phase reached 1, less 0 (which leaves it as it is) elsewhere.
            std::memcpy (phases, &phase, sizeof (PhasePair));
            phase += increment;
            phase -= (PhasePair) ((PhaseMask) (phase >= 1.0) & (PhaseMask) PhasePair { 1.0, 1.0 });
        }
    };

    /** The draws, in the order of a per-sample loop: mid noise, side noise, then with fizz the
        hold value when due and the fizz noise, scaled into the filter inputs (the squares are
        added to the mid later). The phases are stepped in the same loop: on its own their chain
        of adds and wraps would leave the processor waiting, here the draws fill the time. */
    void drawNoiseAndStepPhases (HatState& hat, juce::Random& random, HatBlock& block, HatPhases& stepped) noexcept
    {
        const auto length = block.length;
        const auto noiseGain = 1.0f - hat.metal;
        const auto sideGain = 1.0f - 0.6f * hat.metal;
        auto seed = (juce::uint64) random.getSeed();
        PhaseStepper phases (hat);

        if (hat.fizz > 0.0f)
        {
            const auto period = hat.fizzPeriod;
            auto held = hat.fizzHeld;
            auto fizzSmooth = hat.fizzSmooth;

            // One sample's draws; a new hold value comes first when it is due.
            const auto drawSample = [&] (int i, auto holdNow)
            {
                phases.step (stepped.phases[i]);

                const auto midSeed = DrawSequence::ahead (seed, 1);
                const auto sideSeed = DrawSequence::ahead (seed, 2);
                juce::uint64 fizzSeed;

                if constexpr (decltype (holdNow)::value)
                {
                    const auto r = DrawSequence::toFloat (DrawSequence::ahead (seed, 3));
                    held = 0.1f + 0.9f * r * r;
                    fizzSeed = DrawSequence::ahead (seed, 4);
                }
                else
                {
                    fizzSeed = DrawSequence::ahead (seed, 3);
                }

                seed = fizzSeed;

                // The smoothing's chain of adds and multiplies runs beside the draws here; in a
                // loop of its own the processor would wait for it at every sample.
                fizzSmooth += 0.25f * (held - fizzSmooth);
                block.fizzSmooth[i] = fizzSmooth;
                // Stored lane by lane: building the vector in registers would take shuffles
                // the loop has no room for; the filter loop reads it whole much later.
                auto* in = block.filterIn[i];
                in[0] = noiseGain * DrawSequence::toNoise (midSeed);
                in[1] = sideGain * DrawSequence::toNoise (sideSeed);
                in[2] = DrawSequence::toNoise (fizzSeed);
                in[3] = 0.0f;
            };

            // A hold every period samples, counted from the voice's start; the runs between
            // them need no count per sample.
            auto sinceHold = block.startAge % period;

            for (int i = 0; i < length;)
            {
                if (sinceHold == 0)
                {
                    drawSample (i++, std::true_type {});
                    sinceHold = period == 1 ? 0 : 1;
                    continue;
                }

                const auto runEnd = std::min (length, i + period - sinceHold);

                for (; i < runEnd; ++i)
                    drawSample (i, std::false_type {});

                sinceHold = 0;
            }

            hat.fizzHeld = held;
            hat.fizzSmooth = fizzSmooth;
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                phases.step (stepped.phases[i]);

                const auto midSeed = DrawSequence::ahead (seed, 1);
                const auto sideSeed = DrawSequence::ahead (seed, 2);
                seed = sideSeed;
                auto* in = block.filterIn[i];
                in[0] = noiseGain * DrawSequence::toNoise (midSeed);
                in[1] = sideGain * DrawSequence::toNoise (sideSeed);
                in[2] = 0.0f;
                in[3] = 0.0f;
            }
        }

        phases.store (hat);

        // Assigned rather than setSeed(), which would first look up JUCE's system generator.
        random = juce::Random ((juce::int64) seed);
    }

    /** The filter chains, in runs between coefficient refreshes. The mid and side high-passes
        and the fizz high-pass run side by side in the lanes of one filter, the mid and side
        low-passes in another. */
    void runFilters (HatState& hat, double sampleRate, HatBlock& block) noexcept
    {
        using LaneFilter = dsp_rules::BasicSvfState<Lanes>;

        const auto length = block.length;
        const auto& fz = hat.fizzHighPass;
        const auto metalGain = hat.metal * 0.3f;

        LaneFilter highPasses { lanes (hat.midHighPass.ic1, hat.sideHighPass.ic1, hat.fizzState.ic1, 0.0f),
                                lanes (hat.midHighPass.ic2, hat.sideHighPass.ic2, hat.fizzState.ic2, 0.0f) };
        LaneFilter lowPasses { lanes (hat.midLowPass.ic1, hat.sideLowPass.ic1, 0.0f, 0.0f),
                               lanes (hat.midLowPass.ic2, hat.sideLowPass.ic2, 0.0f, 0.0f) };

        for (int start = 0; start < length;)
        {
            // Coefficients follow the attack-tone envelope only while it still moves them.
            const auto n = block.startAge + start;

            if (n % refreshInterval == 0 && (n == 0 || block.toneEnv[start] > refreshFloor))
                refreshFilters (hat, block.toneEnv[start], sampleRate);

            auto end = start + refreshInterval - n % refreshInterval;

            while (end < length && ! (block.toneEnv[end] > refreshFloor))
                end += refreshInterval;

            end = std::min (end, length);

            const auto& hp = hat.highPass;
            const auto& lp = hat.lowPass;
            const dsp_rules::BasicSvfCoefficients<Lanes> highPassLanes { lanes (hp.k, hp.k, fz.k, 0.0f),
                                                                         lanes (hp.a1, hp.a1, fz.a1, 0.0f),
                                                                         lanes (hp.a2, hp.a2, fz.a2, 0.0f),
                                                                         lanes (hp.a3, hp.a3, fz.a3, 0.0f) };
            const dsp_rules::BasicSvfCoefficients<Lanes> lowPassLanes { lanes (lp.k, lp.k, 0.0f, 0.0f),
                                                                        lanes (lp.a1, lp.a1, 0.0f, 0.0f),
                                                                        lanes (lp.a2, lp.a2, 0.0f, 0.0f),
                                                                        lanes (lp.a3, lp.a3, 0.0f, 0.0f) };

            for (int i = start; i < end; ++i)
            {
                // The mid input is metal * 0.3 * squares + (1 - metal) * noise: the two products
                // added in either order give the same sum; -0 leaves the other lanes as they are.
                Lanes x;
                std::memcpy (&x, block.filterIn[i], sizeof (x));
                x += lanes (metalGain * block.metalSum[i], -0.0f, -0.0f, -0.0f);

                const auto high = highPasses.process (x, highPassLanes).high;
                const auto low = lowPasses.process (high, lowPassLanes).low;

                block.midFiltered[i] = low[0];
                block.sideFiltered[i] = low[1];
                block.fizzFiltered[i] = high[2];
            }

            start = end;
        }

        hat.midHighPass = { highPasses.ic1[0], highPasses.ic2[0] };
        hat.sideHighPass = { highPasses.ic1[1], highPasses.ic2[1] };
        hat.midLowPass = { lowPasses.ic1[0], lowPasses.ic2[0] };
        hat.sideLowPass = { lowPasses.ic1[1], lowPasses.ic2[1] };

        if (hat.fizz > 0.0f)
            hat.fizzState = { highPasses.ic1[2], highPasses.ic2[2] };
    }

    /** The fizz layer's gain and the output, four samples at a time in vector lanes, each lane
        doing a per-sample loop's arithmetic. */
    void mixAndAdd (Voice& voice, HatBlock& block, const VoiceBuffers& buffers) noexcept
    {
        auto& hat = voice.hat;
        const auto length = block.length;
        const auto fizz = hat.fizz;

        if (fizz > 0.0f)
        {
            // The gains are independent from sample to sample: four at a time in vector lanes.
            const auto fizzGain = [&] (auto zero, int i)
            {
                using Sample = decltype (zero);
                const auto load = [i] (const float* source) { return sample_lanes::load<Sample> (source + i); };

                const auto out = load (block.fizzFiltered) * load (block.fizzSmooth) * load (block.fizzEnv) * fizz
                                 * 0.9f * load (block.fizzRamp);
                std::memcpy (block.fizzOut + i, &out, sizeof (out));
            };

            int i = 0;

            for (; i + 4 <= length; i += 4)
                fizzGain (Lanes {}, i);

            for (; i < length; ++i)
                fizzGain (0.0f, i);
        }
        else
        {
            std::fill (block.fizzOut, block.fizzOut + length, 0.0f);
        }

        const auto width = voice.width, send = voice.send;
        float* const left = buffers.left;
        float* const right = buffers.right;
        float* const sendLeft = buffers.sendLeft;
        float* const sendRight = buffers.sendRight;

        const auto mix = [&] (auto zero, int i)
        {
            using Sample = decltype (zero);
            const auto load = [i] (const float* source) { return sample_lanes::load<Sample> (source + i); };
            const auto addTo = [i] (float* target, Sample x) { sample_lanes::addTo (target + i, x); };

            const auto amp = load (block.amp), gain = load (block.gain);
            const auto midOut = (load (block.midFiltered) * amp + load (block.fizzOut)) * gain;
            const auto sideOut = load (block.sideFiltered) * gain * width * amp;
            const auto l = midOut + sideOut;
            const auto r = midOut - sideOut;
            addTo (left, l);
            addTo (right, r);
            addTo (sendLeft, send * l);
            addTo (sendRight, send * r);
        };

        int i = 0;

        for (; i + 4 <= length; i += 4)
            mix (Lanes {}, i);

        for (; i < length; ++i)
            mix (0.0f, i);
    }

    /** The stages of one voice's block up to the filters, whose inputs they leave in the block:
        envelopes, draws and squares. */
    void prepareBlock (Voice& voice, VoiceContext& context, HatBlock& block, HatPhases& phases, int numSamples) noexcept
    {
        block.startAge = voice.age;
        runEnvelopes (voice, block, numSamples);
        drawNoiseAndStepPhases (voice.hat, context.random, block, phases);
        sumSquares (voice.hat, block, phases);
    }

    void finishBlock (Voice& voice, HatBlock& block, const VoiceBuffers& buffers) noexcept
    {
        mixAndAdd (voice, block, buffers);
        voice.age = block.startAge + block.length;
    }

    /** Renders at most blockLength samples, stage by stage over the whole block. Every value is
        computed with the same operations in the same order as a plain per-sample loop would;
        only the order in which independent work is done changes. */
    void renderBlock (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
    {
        HatBlock block;
        HatPhases phases;
        prepareBlock (voice, context, block, phases, numSamples);
        runFilters (voice.hat, context.sampleRate, block);
        finishBlock (voice, block, buffers);
    }

    //==============================================================================
    using LaneMask = int __attribute__ ((vector_size (16))); // all bits set in a lane where true

    inline Lanes select (LaneMask mask, Lanes whereSet, Lanes elsewhere) noexcept
    {
        return (Lanes) (((LaneMask) whereSet & mask) | ((LaneMask) elsewhere & ~mask));
    }

    inline Lanes broadcast (float x) noexcept { return lanes (x, x, x, x); }

    /** One lane per voice: four single-precision values, one of each voice. */
    struct VoiceLanes
    {
        alignas (16) float lane[blockLength][maxHatLanes];
    };

    using StageArray = float (HatBlock::*)[blockLength];

    /** Rows 0 to length (rounded up to four) of the lanes, voice v's into that stage array of
        blocks[v], for all maxHatLanes blocks. */
    void scatterLanes (const VoiceLanes& lanesOf, HatBlock* blocks, StageArray array, int length) noexcept
    {
        float* const target[maxHatLanes] = { blocks[0].*array, blocks[1].*array, blocks[2].*array, blocks[3].*array };

        for (int i = 0; i < length; i += 4)
        {
            auto row0 = _mm_load_ps (lanesOf.lane[i]), row1 = _mm_load_ps (lanesOf.lane[i + 1]),
                 row2 = _mm_load_ps (lanesOf.lane[i + 2]), row3 = _mm_load_ps (lanesOf.lane[i + 3]);
            _MM_TRANSPOSE4_PS (row0, row1, row2, row3);
            _mm_storeu_ps (target[0] + i, row0);
            _mm_storeu_ps (target[1] + i, row1);
            _mm_storeu_ps (target[2] + i, row2);
            _mm_storeu_ps (target[3] + i, row3);
        }
    }

    /** The envelope loop and the gains of up to four voices at once, one voice to a lane: each
        lane does what runEnvelopes and makeGains do for its voice (the same products in the same
        order, a step of 1 where the loop skips one) and ends its voice at the same sample, where
        its state is stored. The loop's chains of products bound it, and here four voices' chains
        share each vector. Writes the stage arrays of all maxHatLanes blocks, up to the longest
        length rounded up to four; only the first count hold voices. */
    void runEnvelopesInLanes (Voice* const* voices, HatBlock* blocks, int count, int numSamples) noexcept
    {
        LaneMask startAge {}, attackSamples {};
        Lanes bodyEnv {}, bodyStep {}, toneEnv {}, toneStep {}, fizzEnv {}, fizzStep {}, fade {}, fadeStep {}, fizz {},
            attackLength {}, attackBoost {}, resoGain {}, level {};
        int playing = 0; // a bit for each lane whose voice has not ended

        for (int v = 0; v < count; ++v)
        {
            const auto& voice = *voices[v];
            const auto& hat = voice.hat;
            startAge[v] = blocks[v].startAge;
            attackSamples[v] = hat.attackSamples;
            attackLength[v] = (float) hat.attackSamples;
            bodyEnv[v] = hat.bodyEnv;
            bodyStep[v] = hat.bodyStep;
            toneEnv[v] = hat.attackToneEnv;
            toneStep[v] = hat.attackToneStep;
            fizzEnv[v] = hat.fizzEnv;
            fizzStep[v] = hat.fizz > 0.0f ? hat.fizzStep : 1.0f;
            fizz[v] = hat.fizz;
            fade[v] = voice.fadeGain;
            fadeStep[v] = voice.fadeStep;
            attackBoost[v] = 1.5f * std::max (hat.attackTone, 0.0f);
            resoGain[v] = hat.resoGain;
            level[v] = voice.level;
            blocks[v].length = numSamples;
            playing |= 1 << v;
        }

        const auto threshold = broadcast (silenceThreshold);
        const auto one = broadcast (1.0f);
        VoiceLanes tone, ramps, fizzEnvs, amps, gains;

        // Through copies: indexing the loop's own vectors would keep them in memory.
        const auto store = [voices] (int v, Lanes body, Lanes tones, Lanes fizzes, Lanes fades)
        {
            auto& voice = *voices[v];
            voice.hat.bodyEnv = body[v];
            voice.hat.attackToneEnv = tones[v];
            voice.hat.fizzEnv = fizzes[v];
            voice.fadeGain = fades[v];
        };

        int i = 0;

        for (; i < numSamples && playing != 0; ++i)
        {
            const auto n = startAge + i;
            const auto inAttack = n < attackSamples;
            const auto fadeIn = __builtin_convertvector(n, Lanes) / attackLength;
            const auto envelope = select (inAttack, fadeIn, bodyEnv);
            bodyEnv = select (inAttack, bodyEnv, bodyEnv * bodyStep);
            const auto ramp = select (inAttack, fadeIn, one);
            const auto amp = envelope * (1.0f + attackBoost * toneEnv) * resoGain;
            const auto gain = level * fade;

            std::memcpy (tone.lane[i], &toneEnv, sizeof (Lanes));
            std::memcpy (ramps.lane[i], &ramp, sizeof (Lanes));
            std::memcpy (fizzEnvs.lane[i], &fizzEnv, sizeof (Lanes));
            std::memcpy (amps.lane[i], &amp, sizeof (Lanes));
            std::memcpy (gains.lane[i], &gain, sizeof (Lanes));

            toneEnv *= toneStep;
            fizzEnv *= fizzStep;
            fade *= fadeStep;

            const auto tailDone = ~inAttack & (bodyEnv < threshold) & (fizzEnv * fizz < threshold);
            const auto ended = (fade < threshold) | tailDone;
            auto endedNow = playing & _mm_movemask_ps ((__m128) ended);

            for (; endedNow != 0; endedNow &= endedNow - 1)
            {
                const auto v = __builtin_ctz ((unsigned int) endedNow);
                blocks[v].length = i + 1;
                voices[v]->active = false;
                store (v, bodyEnv, toneEnv, fizzEnv, fade);
                playing &= ~(1 << v);
            }
        }

        for (int v = 0; v < count; ++v)
            if ((playing >> v) & 1)
                store (v, bodyEnv, toneEnv, fizzEnv, fade);

        // The rows up to the next multiple of four carry no voice's sample; zeros keep them defined.
        for (auto* lanesOf : { &tone, &ramps, &fizzEnvs, &amps, &gains })
            for (int row = i; row < ((i + 3) & ~3); ++row)
                std::fill (lanesOf->lane[row], lanesOf->lane[row] + maxHatLanes, 0.0f);

        scatterLanes (tone, blocks, &HatBlock::toneEnv, i);
        scatterLanes (ramps, blocks, &HatBlock::fizzRamp, i);
        scatterLanes (fizzEnvs, blocks, &HatBlock::fizzEnv, i);
        scatterLanes (amps, blocks, &HatBlock::amp, i);
        scatterLanes (gains, blocks, &HatBlock::gain, i);
    }

    /** The filter chains of up to four voices at once, one voice to a lane: the mid, side and
        fizz high-passes and the mid and side low-passes each run four voices wide. Every lane
        does what runFilters does for its voice, refreshing its coefficients at its own samples;
        lanes past their voice's end (and unused ones) filter zeros. Reads and writes the stage
        arrays of all maxHatLanes blocks; only the first count hold voices. */
    void runFiltersInLanes (Voice* const* voices, HatBlock* blocks, int count, double sampleRate) noexcept
    {
        using LaneFilter = dsp_rules::BasicSvfState<Lanes>;
        using LaneCoefficients = dsp_rules::BasicSvfCoefficients<Lanes>;

        int length = 0;
        for (int v = 0; v < count; ++v)
            length = std::max (length, blocks[v].length);

        // The inputs, four samples of four voices at a time through transposes, with the mid
        // formed as runFilters forms it: the noise plus the scaled squares. Lanes past their
        // voice's length (and unused ones) filter zeros, and so do the rows up to the next
        // multiple of four.
        VoiceLanes mid, side, fizz;
        LaneMask lengths {};
        Lanes metalGains {};

        for (int v = 0; v < count; ++v)
        {
            lengths[v] = blocks[v].length;
            metalGains[v] = voices[v]->hat.metal * 0.3f;
        }

        for (int i = 0; i < length; i += 4)
        {
            auto sum0 = _mm_loadu_ps (blocks[0].metalSum + i), sum1 = _mm_loadu_ps (blocks[1].metalSum + i),
                 sum2 = _mm_loadu_ps (blocks[2].metalSum + i), sum3 = _mm_loadu_ps (blocks[3].metalSum + i);
            _MM_TRANSPOSE4_PS (sum0, sum1, sum2, sum3);
            const __m128 sums[4] = { sum0, sum1, sum2, sum3 };

            for (int k = 0; k < 4; ++k)
            {
                const auto row = i + k;
                auto in0 = _mm_load_ps (blocks[0].filterIn[row]), in1 = _mm_load_ps (blocks[1].filterIn[row]),
                     in2 = _mm_load_ps (blocks[2].filterIn[row]), in3 = _mm_load_ps (blocks[3].filterIn[row]);
                _MM_TRANSPOSE4_PS (in0, in1, in2, in3);

                const auto valid = row < lengths;
                const auto keep = [valid] (Lanes x) { return (Lanes) ((LaneMask) x & valid); };
                const auto midIn = keep ((Lanes) in0 + metalGains * (Lanes) sums[k]);
                const auto sideIn = keep ((Lanes) in1);
                const auto fizzIn = keep ((Lanes) in2);
                std::memcpy (mid.lane[row], &midIn, sizeof (Lanes));
                std::memcpy (side.lane[row], &sideIn, sizeof (Lanes));
                std::memcpy (fizz.lane[row], &fizzIn, sizeof (Lanes));
            }
        }

        LaneFilter midHighPass, sideHighPass, fizzHighPass, midLowPass, sideLowPass;
        LaneCoefficients highPassLanes, lowPassLanes, fizzLanes;

        const auto setLane = [] (auto& filter, int v, const dsp_rules::SvfState& state)
        {
            filter.ic1[v] = state.ic1;
            filter.ic2[v] = state.ic2;
        };

        const auto setCoefficients = [] (LaneCoefficients& lanesOf, int v, const dsp_rules::SvfCoefficients& c)
        {
            lanesOf.k[v] = c.k;
            lanesOf.a1[v] = c.a1;
            lanesOf.a2[v] = c.a2;
            lanesOf.a3[v] = c.a3;
        };

        for (int v = 0; v < count; ++v)
        {
            const auto& hat = voices[v]->hat;
            setLane (midHighPass, v, hat.midHighPass);
            setLane (sideHighPass, v, hat.sideHighPass);
            setLane (fizzHighPass, v, hat.fizzState);
            setLane (midLowPass, v, hat.midLowPass);
            setLane (sideLowPass, v, hat.sideLowPass);
            setCoefficients (highPassLanes, v, hat.highPass);
            setCoefficients (lowPassLanes, v, hat.lowPass);
            setCoefficients (fizzLanes, v, hat.fizzHighPass);
        }

        for (int start = 0; start < length;)
        {
            auto end = length;

            for (int v = 0; v < count; ++v)
            {
                const auto& block = blocks[v];
                if (start >= block.length)
                    continue;

                // Coefficients follow the attack-tone envelope only while it still moves them.
                auto& hat = voices[v]->hat;
                const auto n = block.startAge + start;

                if (n % refreshInterval == 0 && (n == 0 || block.toneEnv[start] > refreshFloor))
                {
                    refreshFilters (hat, block.toneEnv[start], sampleRate);
                    setCoefficients (highPassLanes, v, hat.highPass);
                    setCoefficients (lowPassLanes, v, hat.lowPass);
                }

                auto next = start + refreshInterval - n % refreshInterval;

                while (next < block.length && ! (block.toneEnv[next] > refreshFloor))
                    next += refreshInterval;

                if (next < block.length)
                    end = std::min (end, next);
            }

            for (int i = start; i < end; ++i)
            {
                Lanes m, s, f;
                std::memcpy (&m, mid.lane[i], sizeof (m));
                std::memcpy (&s, side.lane[i], sizeof (s));
                std::memcpy (&f, fizz.lane[i], sizeof (f));

                const auto midLow = midLowPass.process (midHighPass.process (m, highPassLanes).high, lowPassLanes).low;
                const auto sideLow =
                    sideLowPass.process (sideHighPass.process (s, highPassLanes).high, lowPassLanes).low;
                const auto fizzHigh = fizzHighPass.process (f, fizzLanes).high;

                std::memcpy (mid.lane[i], &midLow, sizeof (midLow));
                std::memcpy (side.lane[i], &sideLow, sizeof (sideLow));
                std::memcpy (fizz.lane[i], &fizzHigh, sizeof (fizzHigh));
            }

            start = end;
        }

        scatterLanes (mid, blocks, &HatBlock::midFiltered, length);
        scatterLanes (side, blocks, &HatBlock::sideFiltered, length);
        scatterLanes (fizz, blocks, &HatBlock::fizzFiltered, length);

        for (int v = 0; v < count; ++v)
        {
            auto& hat = voices[v]->hat;
            hat.midHighPass = { midHighPass.ic1[v], midHighPass.ic2[v] };
            hat.sideHighPass = { sideHighPass.ic1[v], sideHighPass.ic2[v] };
            hat.midLowPass = { midLowPass.ic1[v], midLowPass.ic2[v] };
            hat.sideLowPass = { sideLowPass.ic1[v], sideLowPass.ic2[v] };

            if (hat.fizz > 0.0f)
                hat.fizzState = { fizzHighPass.ic1[v], fizzHighPass.ic2[v] };
        }
    }
} // namespace

void renderHats (Voice* const* voices, const VoiceBuffers* buffers, int count, VoiceContext& context,
                 int numSamples) noexcept
{
    // Longer than one block, a voice's draws would have to wait for the next voice's; one voice
    // alone gains nothing from the lanes.
    if (count <= 1 || numSamples > blockLength)
    {
        for (int v = 0; v < count; ++v)
            renderHat (*voices[v], context, buffers[v], numSamples);
        return;
    }

    count = std::min (count, maxHatLanes);
    HatBlock blocks[maxHatLanes];
    HatPhases phases;

    // The envelopes draw nothing, so they may run for all the voices first; then the draws in
    // voice order, each voice's whole block before the next one's, as one render after another
    // makes them.
    for (int v = 0; v < count; ++v)
        blocks[v].startAge = voices[v]->age;

    runEnvelopesInLanes (voices, blocks, count, numSamples);

    for (int v = 0; v < count; ++v)
    {
        drawNoiseAndStepPhases (voices[v]->hat, context.random, blocks[v], phases);
        sumSquares (voices[v]->hat, blocks[v], phases);
    }

    runFiltersInLanes (voices, blocks, count, context.sampleRate);

    for (int v = 0; v < count; ++v)
        finishBlock (*voices[v], blocks[v], buffers[v]);
}

void renderHat (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    for (int done = 0; done < numSamples && voice.active;)
    {
        const auto length = std::min (blockLength, numSamples - done);
        renderBlock (voice, context,
                     { buffers.left + done, buffers.right + done, buffers.sendLeft + done, buffers.sendRight + done },
                     length);
        done += length;
    }
}
