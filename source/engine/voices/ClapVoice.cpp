#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/ClapVoice.h"
#include "engine/voices/Voice.h"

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

void renderClap (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    auto& clap = voice.clap;
    const auto k = clap.bandPass.k;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! voice.active)
            return;

        const auto n = voice.age++;

        // At most one burst starts per sample, so bursts that share a time follow one another.
        if (clap.nextBurst < clap.burstCount && clap.burstTimes[clap.nextBurst] <= n)
        {
            clap.burstEnv = 1.0f;

            if (clap.nextBurst == clap.burstCount - 1)
                clap.tailEnv = 0.65f;

            ++clap.nextBurst;
        }

        const auto envelope = clap.burstEnv + clap.tailEnv;
        clap.burstEnv *= clap.burstStep;
        clap.tailEnv *= clap.tailStep;

        const auto amp = voice.level * voice.fadeGain * clap.bandGain * envelope;

        // k times the band-pass output peaks at unity gain.
        const auto midNoise = dsp_rules::noise (context.random);
        const auto mid = clap.midBand.process (midNoise, clap.bandPass).band * k * amp;
        const auto sideNoise = dsp_rules::noise (context.random);
        const auto side = clap.sideBand.process (sideNoise, clap.bandPass).band * k * amp * voice.width;

        const auto left = mid + side;
        const auto right = mid - side;
        buffers.left[i] += left;
        buffers.right[i] += right;
        buffers.sendLeft[i] += voice.send * left;
        buffers.sendRight[i] += voice.send * right;

        voice.fadeGain *= voice.fadeStep;

        const auto tailDone =
            clap.nextBurst >= clap.burstCount && clap.tailEnv < silenceThreshold && clap.burstEnv < silenceThreshold;

        if (voice.fadeGain < silenceThreshold || tailDone)
            voice.active = false;
    }
}
