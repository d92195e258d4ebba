#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/SnareVoice.h"
#include "engine/voices/Voice.h"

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

void renderSnare (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    using namespace dsp_rules;

    if (! voice.active)
        return;

    // Working copies: the output pointers could otherwise alias the voice's fields, forcing
    // every field back to memory on every sample.
    auto s = voice.snare;
    auto fadeGain = voice.fadeGain;
    auto active = true;
    const auto level = voice.level, width = voice.width, send = voice.send, fadeStep = voice.fadeStep;
    float* const left = buffers.left;
    float* const right = buffers.right;
    float* const sendLeft = buffers.sendLeft;
    float* const sendRight = buffers.sendRight;
    auto& random = context.random;
    int i = 0;

    for (; i < numSamples && active; ++i)
    {
        const auto pitchMod = 1.0f + s.drop * s.pitchEnv;
        advancePhase (s.phase1, pitchMod * s.inc1);
        advancePhase (s.phase2, pitchMod * s.inc2);
        const auto s1 = sine (s.phase1);
        const auto s2 = sine (s.phase2);

        const auto noiseA = noise (random);
        const auto noiseB = noise (random);

        const auto w1 = s.midLowPass.process (s.midHighPass.process (noiseA, s.highPass).high, s.lowPass).low;
        const auto w2 = s.sideLowPass.process (s.sideHighPass.process (noiseB, s.highPass).high, s.lowPass).low;

        const auto wires = s.wireLevel * s.wireEnv;
        const auto g = level * fadeGain;

        const auto mid =
            (w1 * wires + s1 * s.amp1 * s.env1 + s2 * s.amp2 * s.env2 + s.clickLevel * s.clickEnv * noiseA) * g;
        const auto side = g * width * wires * w2;

        left[i] += mid + side;
        right[i] += mid - side;
        sendLeft[i] += send * (mid + side);
        sendRight[i] += send * (mid - side);

        s.pitchEnv *= s.pitchStep;
        s.env1 *= s.env1Step;
        s.env2 *= s.env2Step;
        s.wireEnv *= s.wireStep;
        s.clickEnv *= s.clickStep;

        fadeGain *= fadeStep;

        if (fadeGain < silence || (s.wireEnv < silence && s.env1 < silence))
            active = false;
    }

    voice.snare = s;
    voice.fadeGain = fadeGain;
    voice.age += i;
    voice.active = active;
}
