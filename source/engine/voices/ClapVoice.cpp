#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/ClapVoice.h"
#include "engine/dsp/DrawSequence.h"
#include "engine/voices/Voice.h"

#include <cstring>

namespace
{
    constexpr float clapTrim = 0.42f;
    constexpr float silenceThreshold = 0.0001f;
} // namespace

void setUpClap (Voice& voice, VoiceContext& context)
{
    const auto& p = context.params;
    auto& clap = voice.clap;

    const auto dTone = context.livingDeviation (p.clapLivTone, 1.0f);
    const auto dReso = context.livingDeviation (p.clapLivReso, 1.0f);
    const auto dEnv = context.livingDeviation (p.clapLivEnv, 0.4f);

    clap.burstCount = juce::jlimit (2, ClapState::maxBursts, p.clapBursts);

    // One timing deviation per burst, so the draw count follows the burst count; the last one
    // only moves the (unused) time after the final burst.
    const auto gap = p.clapSpread * 0.001f * context.sampleRateF;
    auto time = 0.0f;

    for (int i = 0; i < clap.burstCount; ++i)
    {
        clap.burstTimes[i] = (int) time;
        const auto dTiming = context.livingDeviation (p.clapLivTiming, 1.0f);
        time += gap * (1.0f + 0.35f * dTiming);
    }

    clap.nextBurst = 0;
    clap.burstEnv = 0.0f;
    clap.tailEnv = 0.0f;
    clap.burstStep = dsp_rules::decayCoefficient (2.5f * gap / context.sampleRateF, context.sampleRate);
    clap.tailStep = dsp_rules::decayCoefficient (p.clapDecay * 0.001f * detmath::exp2 (dEnv), context.sampleRate);

    const auto centre = detmath::exp2 (0.5f * dTone + context.semitoneOffset / 12.0f) * p.clapTone;

    const auto q = p.clapReso + 0.35f * dReso;
    const auto resonance = q < 0.0f ? 0.7f : 0.7f + 5.3f * std::min (q, 1.0f);

    clap.bandPass = dsp_rules::SvfCoefficients::make (centre, 1.0f / resonance, context.sampleRate);
    clap.midBand = {};
    clap.sideBand = {};

    // A narrower band passes less noise power; this keeps the loudness roughly even.
    clap.bandGain = 2.6f * std::sqrt (resonance / 1.6f);

    voice.level = dsp_rules::levelGain (p.clapLevel, clapTrim);
    voice.width = p.clapWidth;
    voice.send = p.clapSpace;
}

namespace
{
    constexpr int blockLength = 128; // samples per stage pass; the stage arrays live on the stack

    using Lanes = float __attribute__ ((vector_size (16))); // the mid and side noise, two lanes spare

    /** The stage arrays of one block. */
    struct ClapBlock
    {
        int length = 0; // samples the voice sounds in this block

        float amp[blockLength];
    };

    /** Bursts, envelopes, gains and the end test, sample by sample. None of them depends on a
        random number. */
    void runEnvelopes (Voice& voice, ClapBlock& block, int numSamples) noexcept
    {
        auto& clap = voice.clap;
        auto age = voice.age;
        auto nextBurst = clap.nextBurst;
        auto burstEnv = clap.burstEnv, tailEnv = clap.tailEnv, fadeGain = voice.fadeGain;
        const auto level = voice.level, fadeStep = voice.fadeStep, bandGain = clap.bandGain;
        block.length = numSamples;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto n = age++;

            // At most one burst starts per sample, so bursts that share a time follow one another.
            if (nextBurst < clap.burstCount && clap.burstTimes[nextBurst] <= n)
            {
                burstEnv = 1.0f;

                if (nextBurst == clap.burstCount - 1)
                    tailEnv = 0.65f;

                ++nextBurst;
            }

            const auto envelope = burstEnv + tailEnv;
            burstEnv *= clap.burstStep;
            tailEnv *= clap.tailStep;

            block.amp[i] = level * fadeGain * bandGain * envelope;
            fadeGain *= fadeStep;

            const auto tailDone =
                nextBurst >= clap.burstCount && tailEnv < silenceThreshold && burstEnv < silenceThreshold;

            if (fadeGain < silenceThreshold || tailDone)
            {
                block.length = i + 1;
                voice.active = false;
                break;
            }
        }

        voice.age = age;
        clap.nextBurst = nextBurst;
        clap.burstEnv = burstEnv;
        clap.tailEnv = tailEnv;
        voice.fadeGain = fadeGain;
    }

    /** The mid and side band-passes side by side in the lanes of one filter, and the output. */
    void filterAndMix (Voice& voice, juce::Random& random, const ClapBlock& block, const VoiceBuffers& buffers) noexcept
    {
        auto& clap = voice.clap;
        const auto& c = clap.bandPass;
        const auto k = c.k, width = voice.width, send = voice.send;
        const dsp_rules::BasicSvfCoefficients<Lanes> bandLanes { Lanes { c.k, c.k, 0.0f, 0.0f },
                                                                 Lanes { c.a1, c.a1, 0.0f, 0.0f },
                                                                 Lanes { c.a2, c.a2, 0.0f, 0.0f },
                                                                 Lanes { c.a3, c.a3, 0.0f, 0.0f } };
        dsp_rules::BasicSvfState<Lanes> bands { Lanes { clap.midBand.ic1, clap.sideBand.ic1, 0.0f, 0.0f },
                                                Lanes { clap.midBand.ic2, clap.sideBand.ic2, 0.0f, 0.0f } };

        // The two draws of each sample (mid first) are made in the filter loop: their work fills
        // the time the filter's chain leaves the processor waiting.
        auto seed = (juce::uint64) random.getSeed();

        for (int i = 0; i < block.length; ++i)
        {
            const auto midSeed = DrawSequence::ahead (seed, 1);
            const auto sideSeed = DrawSequence::ahead (seed, 2);
            seed = sideSeed;
            const Lanes x { DrawSequence::toNoise (midSeed), DrawSequence::toNoise (sideSeed), 0.0f, 0.0f };
            const auto band = bands.process (x, bandLanes).band;

            // k times the band-pass output peaks at unity gain.
            const auto amp = block.amp[i];
            const auto mid = band[0] * k * amp;
            const auto side = band[1] * k * amp * width;

            const auto left = mid + side;
            const auto right = mid - side;
            buffers.left[i] += left;
            buffers.right[i] += right;
            buffers.sendLeft[i] += send * left;
            buffers.sendRight[i] += send * right;
        }

        // Assigned rather than setSeed(), which would first look up JUCE's system generator.
        random = juce::Random ((juce::int64) seed);

        clap.midBand = { bands.ic1[0], bands.ic2[0] };
        clap.sideBand = { bands.ic1[1], bands.ic2[1] };
    }
} // namespace

void renderClap (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    // Stage by stage over blocks: every value is computed with the same operations in the same
    // order as a plain per-sample loop would.
    for (int done = 0; done < numSamples && voice.active;)
    {
        const auto length = std::min (blockLength, numSamples - done);
        ClapBlock block;

        runEnvelopes (voice, block, length);
        filterAndMix (voice, context.random, block,
                      { buffers.left + done, buffers.right + done, buffers.sendLeft + done, buffers.sendRight + done });
        done += length;
    }
}
