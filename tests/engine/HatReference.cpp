#include "HatReference.h"

#include "engine/dsp/DeterministicMath.h"

namespace
{
    constexpr float silenceThreshold = 0.0001f;

    float polyBlep (float t, float dt)
    {
        if (t < dt)
        {
            const auto x = t / dt;
            return 2.0f * x - x * x - 1.0f;
        }

        if (t > 1.0f - dt)
        {
            const auto x = (t - 1.0f) / dt;
            return x * x + 2.0f * x + 1.0f;
        }

        return 0.0f;
    }

    void refreshFilters (HatState& hat, double sampleRate)
    {
        const auto nyquistLimit = (float) (0.45 * sampleRate);
        const auto push = detmath::exp2 (1.5f * hat.attackTone * hat.attackToneEnv);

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

float hat_reference::bandLimitedSquare (double phase, float increment)
{
    auto halfWay = phase + 0.5;

    if (halfWay >= 1.0)
        halfWay -= 1.0;

    const auto square = phase < 0.5 ? 1.0f : -1.0f;
    return square + polyBlep ((float) phase, increment) - polyBlep ((float) halfWay, increment);
}

void hat_reference::renderHat (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers,
                               int numSamples) noexcept
{
    auto& hat = voice.hat;
    auto& random = context.random;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! voice.active)
            return;

        const auto n = voice.age++;

        if (n % 8 == 0 && (n == 0 || hat.attackToneEnv > 0.003f))
            refreshFilters (hat, context.sampleRate);

        auto metalSum = 0.0f;

        for (int o = 0; o < HatState::numOscillators; ++o)
        {
            metalSum += bandLimitedSquare (hat.phases[o], hat.increments[o]);
            dsp_rules::advancePhase (hat.phases[o], hat.increments[o]);
        }

        const auto midNoise = dsp_rules::noise (random);
        const auto sideNoise = dsp_rules::noise (random);
        const auto mid = hat.metal * 0.3f * metalSum + (1.0f - hat.metal) * midNoise;
        const auto side = (1.0f - 0.6f * hat.metal) * sideNoise;

        const auto midFiltered =
            hat.midLowPass.process (hat.midHighPass.process (mid, hat.highPass).high, hat.lowPass).low;
        const auto sideFiltered =
            hat.sideLowPass.process (hat.sideHighPass.process (side, hat.highPass).high, hat.lowPass).low;

        float envelope, fizzRamp;

        if (n < hat.attackSamples)
        {
            envelope = (float) n / (float) hat.attackSamples;
            fizzRamp = envelope;
        }
        else
        {
            envelope = hat.bodyEnv;
            hat.bodyEnv *= hat.bodyStep;
            fizzRamp = 1.0f;
        }

        const auto attackLevel = std::max (hat.attackTone, 0.0f);
        const auto attackEnv = hat.attackToneEnv;
        hat.attackToneEnv *= hat.attackToneStep;

        auto fizzOut = 0.0f;

        if (hat.fizz > 0.0f)
        {
            if (n % hat.fizzPeriod == 0)
            {
                const auto r = random.nextFloat();
                hat.fizzHeld = 0.1f + 0.9f * r * r;
            }

            hat.fizzSmooth += 0.25f * (hat.fizzHeld - hat.fizzSmooth);
            const auto fizzNoise = dsp_rules::noise (random);
            fizzOut = hat.fizzState.process (fizzNoise, hat.fizzHighPass).high * hat.fizzSmooth * hat.fizzEnv * hat.fizz
                      * 0.9f * fizzRamp;
            hat.fizzEnv *= hat.fizzStep;
        }

        const auto amp = envelope * (1.0f + 1.5f * attackLevel * attackEnv) * hat.resoGain;
        const auto gain = voice.level * voice.fadeGain;

        const auto midOut = (midFiltered * amp + fizzOut) * gain;
        const auto sideOut = sideFiltered * gain * voice.width * amp;

        const auto left = midOut + sideOut;
        const auto right = midOut - sideOut;
        buffers.left[i] += left;
        buffers.right[i] += right;
        buffers.sendLeft[i] += voice.send * left;
        buffers.sendRight[i] += voice.send * right;

        voice.fadeGain *= voice.fadeStep;

        const auto tailDone =
            n >= hat.attackSamples && hat.bodyEnv < silenceThreshold && hat.fizzEnv * hat.fizz < silenceThreshold;

        if (voice.fadeGain < silenceThreshold || tailDone)
            voice.active = false;
    }
}
