#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/KickVoice.h"
#include "engine/voices/Voice.h"

namespace
{
    constexpr float kickTrim = 0.6f;
    constexpr float silence = 0.0001f;

    enum ClickType
    {
        noiseClick = 0,
        tickClick = 1,
        pulseClick = 2
    };

    constexpr float clickDampingBroad = 1.0f / 0.9f; // Q 0.9 for Noise and Tick
    constexpr float clickDampingNarrow = 1.0f / 3.0f; // Q 3 for Pulse
    constexpr float toneOffFrom = 19500.0f; // at and above this the low-pass is bypassed
} // namespace

void setUpKick (Voice& voice, VoiceContext& context)
{
    using namespace dsp_rules;

    const auto& p = context.params;
    auto& k = voice.kick;
    const auto sr = context.sampleRateF;
    const auto rate = context.sampleRate;

    const auto dPitch = context.livingDeviation (p.kickLivPitch, 1.0f);
    const auto dEnv = context.livingDeviation (p.kickLivEnv, 0.4f);
    const auto dClick = context.livingDeviation (p.kickLivClick, 1.0f);

    k.phaseInc = detmath::pow (2.0f, (0.35f * dPitch + context.semitoneOffset) / 12.0f) * p.kickTune / sr;

    k.sweepDepth = (1.0f + 0.15f * dPitch) * p.kickPitch;
    k.sweepSamples = std::max (1.0f, p.kickPitchTime * 0.001f * sr * detmath::pow (2.0f, 0.3f * dPitch));
    k.sweepCurve = 1.0f + 9.0f * p.kickPitchCurve;

    k.attackSamples = (int) (p.kickAttack * 0.001f * sr);
    k.holdSamples = (int) (p.kickHold * 0.001f * sr);

    const auto envScale = detmath::pow (2.0f, dEnv);
    k.bodyStep = decayCoefficient (p.kickDecay * 0.001f * envScale, rate);
    k.subLevel = p.kickSub;
    k.subStep = decayCoefficient (p.kickSubLength * 0.001f * envScale, rate);

    k.punchAmount = 1.5f * p.kickPunch;
    k.punchStep = decayCoefficient (0.04, rate);

    k.driveGain = 0.2f + 7.8f * p.kickDrive;
    k.driveNorm = 1.0f / detmath::tanh (k.driveGain);

    k.clickType = p.kickClickType;
    k.clickLevel = std::max (0.0f, (1.0f + 0.5f * dClick) * p.kickClick);
    k.clickStep = decayCoefficient (0.001f * p.kickClickLength, rate);

    auto clickFrequency = detmath::pow (2.0f, 0.6f * dClick) * p.kickClickTone;
    clickFrequency = clickFrequency < 200.0f ? 200.0f : std::min (clickFrequency, 0.45f * sr);
    k.clickInc = clickFrequency / sr;
    k.pulseSamples = std::max (1, (int) (sr / clickFrequency * 0.5f));

    k.clickFilter = SvfCoefficients::make (clickFrequency,
                                           k.clickType == pulseClick ? clickDampingNarrow : clickDampingBroad, rate);

    k.toneOn = p.kickTone < toneOffFrom;
    k.toneFilter = SvfCoefficients::make (p.kickTone, butterworthDamping, rate);

    voice.level = levelGain (p.kickLevel, kickTrim);
    voice.send = p.kickSpace;
    voice.width = 0.0f;
}

void renderKick (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    using namespace dsp_rules;

    auto& k = voice.kick;
    const auto envelopeStart = k.attackSamples + k.holdSamples;

    for (int i = 0; i < numSamples && voice.active; ++i)
    {
        const auto n = voice.age++;

        // Pitch sweep: starts sweepDepth semitones up and lands on the tuned note.
        // Past the sweep the factor is 2^0, exactly 1, so the power is skipped.
        const auto m = n < k.sweepSamples ? detmath::pow (1.0f - (float) n / k.sweepSamples, k.sweepCurve) : 0.0f;
        advancePhase (k.phase, m > 0.0f ? detmath::pow (2.0f, m * k.sweepDepth / 12.0f) * k.phaseInc : k.phaseInc);
        const auto s = sine (k.phase);

        float body, sub;

        if (n < k.attackSamples)
        {
            body = sub = (float) n / (float) k.attackSamples;
        }
        else if (n < envelopeStart)
        {
            body = sub = 1.0f;
        }
        else
        {
            body = k.bodyEnv;
            sub = k.subEnv;
            k.bodyEnv *= k.bodyStep;
            k.subEnv *= k.subStep;
        }

        const auto punch = k.punchEnv;
        k.punchEnv *= k.punchStep;

        const auto driven = detmath::tanh ((1.0f + k.punchAmount * punch) * body * s * k.driveGain) * k.driveNorm;

        auto click = 0.0f;

        if (k.clickEnv > silence)
        {
            if (k.clickType == pulseClick)
            {
                const auto input = n < k.pulseSamples ? 1.0f : 0.0f;
                click = 3.0f * k.clickFilter.k * k.clickState.process (input, k.clickFilter).band;
            }
            else if (k.clickType == tickClick)
            {
                k.clickPhase += k.clickInc;
                click = sine (k.clickPhase);
            }
            else
            {
                const auto input = noise (context.random);
                click = 2.0f * k.clickFilter.k * k.clickState.process (input, k.clickFilter).band;
            }

            click = k.clickLevel * 0.6f * k.clickEnv * click;
            k.clickEnv *= k.clickStep;
        }
        else if (k.clickEnv >= silence)
        {
            // Exactly at the threshold: keep decaying so the end test can pass.
            k.clickEnv *= k.clickStep;
        }

        auto y = 0.75f * driven + 0.45f * sub * s * k.subLevel + click;

        if (k.toneOn)
            y = k.toneState.process (y, k.toneFilter).low;

        const auto out = voice.level * voice.fadeGain * y;
        buffers.left[i] += out;
        buffers.right[i] += out;
        buffers.sendLeft[i] += voice.send * out;
        buffers.sendRight[i] += voice.send * out;

        voice.fadeGain *= voice.fadeStep;

        if (voice.fadeGain < silence
            || (n >= envelopeStart && n >= k.attackSamples && k.bodyEnv < silence
                && (k.subLevel <= 0.0f || k.subEnv < silence) && k.clickEnv < silence))
            voice.active = false;
    }
}
