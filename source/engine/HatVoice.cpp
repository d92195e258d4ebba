/*
 * Synthesizes closed and open hats from six detuned square waves, noise and an optional
 * high-passed noise layer called fizz. Set-up turns the parameters and random deviations into
 * per-hit state, which rendering then advances sample by sample, so it must run first. A mid
 * signal of squares and noise and a side signal of separate noise pass through matching high-pass
 * and low-pass filters, get an envelope, and are combined into left and right for both the dry and
 * send buffers. The voice marks itself inactive once it has faded or decayed.
 */
#include "HatVoice.h"
#include "Voice.h"

namespace
{
    constexpr float hatTrim = 0.75f;
    constexpr float silenceThreshold = 0.0001f;
    constexpr int refreshInterval = 8;
    // Below this the attack tone hardly moves the cutoffs: at a tone of 1 the remaining push is
    // 1.5 * 0.003, or 0.0045 octaves. The last coefficients then stay in use.
    constexpr float refreshFloor = 0.003f;

    constexpr float oscillatorFrequencies[HatState::numOscillators] = { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };
    constexpr double phaseOffsets[HatState::numOscillators] = { 0.0, 0.37, 0.74, 1.11, 1.48, 1.85 };

    /** Two-sided polynomial band-limited step correction for a phase t with increment dt. */
    inline float polyBlep (float t, float dt) noexcept
    {
        // Just after the wrap the result runs from -1 at t = 0 up to 0 at t = dt. Added to a
        // square at +1, it makes the edge start from zero instead of jumping.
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

    inline float bandLimitedSquare (double phase, float increment) noexcept
    {
        // Shifting by half a cycle places the falling edge at phase 0.5 on the wrap point, so the
        // same correction serves both edges; it is subtracted there because that edge goes down.
        auto halfWay = phase + 0.5;

        if (halfWay >= 1.0)
            halfWay -= 1.0;

        const auto square = phase < 0.5 ? 1.0f : -1.0f;
        return square + polyBlep ((float) phase, increment) - polyBlep ((float) halfWay, increment);
    }

    /** Recomputes both filter pairs for the current attack-tone push. */
    void refreshFilters (HatState& hat, double sampleRate) noexcept
    {
        const auto nyquistLimit = (float) (0.45 * sampleRate);
        // The push is in octaves: with the envelope at 1, a tone of 1 multiplies both cutoffs by
        // about 2.83 and a tone of -1 by about 0.35. It returns to 1 as the envelope decays.
        const auto push = std::exp2 (1.5f * hat.attackTone * hat.attackToneEnv);

        auto highPassFrequency = hat.highPassCutoff * push;
        auto lowPassFrequency = hat.lowPassCutoff * push;

        // The lower bounds come before the Nyquist limit so that the limit wins at very low rates:
        // at 1000 Hz it is 450, below the 500 floor of the low-pass.
        if (highPassFrequency < 200.0f)
            highPassFrequency = 200.0f;

        if (lowPassFrequency < 500.0f)
            lowPassFrequency = 500.0f;

        highPassFrequency = std::min (highPassFrequency, nyquistLimit);
        lowPassFrequency = std::min (lowPassFrequency, nyquistLimit);

        hat.highPass = dsp_rules::SvfCoefficients::make (highPassFrequency, 1.0f / hat.highPassQ, sampleRate);
        hat.lowPass = dsp_rules::SvfCoefficients::make (lowPassFrequency, dsp_rules::butterworthDamping, sampleRate);
    }
}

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

    // Everything in the bracket is in semitones. A total of 12 gives a factor of 2, so the first
    // oscillator moves from 205.3 to 410.6 Hz.
    const auto pitchFactor = std::exp2 ((1.5f * dPitch + p.hatPitch + context.semitoneOffset) / 12.0f);

    // The start phases are drawn on every hit, even with Living off, so that the draw count
    // never depends on the Living amount.
    for (int i = 0; i < HatState::numOscillators; ++i)
    {
        hat.increments[i] = oscillatorFrequencies[i] * pitchFactor / context.sampleRateF;

        // A Living amount of 0 cancels the draw and leaves the fixed offsets. Taking off the whole
        // part keeps the phase within one cycle, so 1.48 starts at 0.48.
        const auto r = context.random.nextFloat();
        const auto start = (double) (r * context.livingAmount) + phaseOffsets[i];
        hat.phases[i] = start - std::floor (start);
    }

    hat.metal = p.hatMetal;
    hat.fizz = p.hatFizz;

    // The deviation is in octaves, so 1 would double the cutoff.
    const auto highPassCutoff = std::exp2 (dFilter) * p.hatCutoff;
    hat.highPassCutoff = highPassCutoff < 300.0f ? 300.0f : std::min (highPassCutoff, nyquistLimit);

    // Maps resonance 0 to 1 onto a Q of 0.6 to 8, clamping values that the deviation pushes
    // outside. The gain compensates for the resonant peak: about 0.53 at Q 8 and exactly 1 at Q
    // 0.6.
    const auto q = p.hatReso + 0.4f * dReso;
    hat.highPassQ = q < 0.0f ? 0.6f : 0.6f + 7.4f * std::min (q, 1.0f);
    hat.resoGain = 1.0f / (1.0f + 0.12f * (hat.highPassQ - 0.6f));

    hat.lowPassCutoff = std::min (p.hatTone, nyquistLimit);
    hat.attackTone = p.hatAttackTone;

    // The attack is given in milliseconds: 5 at 48000 Hz makes 240 samples. Zero skips the ramp,
    // so the division by this count in renderHat never sees zero.
    hat.attackSamples = (int) (0.001 * (double) p.hatAttack * sampleRate);
    const auto decayTime = (openHat ? p.hatOpenDecay : p.hatClosedDecay) * 0.001f * std::exp2 (dEnv);
    hat.bodyStep = dsp_rules::decayCoefficient (decayTime, sampleRate);
    // The fizz gets one and a half times the body's decay time, so it can outlast the body.
    hat.fizzStep = dsp_rules::decayCoefficient (1.5f * decayTime, sampleRate);
    hat.attackToneStep = dsp_rules::decayCoefficient (0.025, sampleRate);
    hat.attackToneEnv = 1.0f;
    hat.bodyEnv = 1.0f;
    hat.fizzEnv = 1.0f;

    // 16 samples at 48000 Hz. The minimum of 1 keeps the modulo in renderHat from dividing by zero
    // at rates below 3000 Hz.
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

    // DrumEngine::trigger scales this level by velocity and checks the send to arm the reverb
    // gate, so both must be written during set-up.
    voice.level = dsp_rules::levelGain (openHat ? p.hatOpenLevel : p.hatClosedLevel, hatTrim);
    voice.width = p.hatWidth;
    voice.send = p.hatSpace;
}

void renderHat (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    auto& hat = voice.hat;
    auto& random = context.random;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! voice.active)
            return;

        // The age carries over between calls, so the attack, filter refresh and fizz period run on
        // across chunk borders. The refresh at n == 0 is required, because set-up stores cutoffs
        // but no coefficients.
        const auto n = voice.age++;

        // Coefficients follow the attack-tone envelope only while it still moves them.
        if (n % refreshInterval == 0 && (n == 0 || hat.attackToneEnv > refreshFloor))
            refreshFilters (hat, context.sampleRate);

        auto metalSum = 0.0f;

        for (int o = 0; o < HatState::numOscillators; ++o)
        {
            metalSum += bandLimitedSquare (hat.phases[o], hat.increments[o]);
            dsp_rules::advancePhase (hat.phases[o], hat.increments[o]);
        }

        // Both noises are drawn on every sample, mid first, even when a metal of 1 mutes the mid
        // noise, so that setting does not shift the random sequence.
        const auto midNoise = dsp_rules::noise (random);
        const auto sideNoise = dsp_rules::noise (random);
        const auto mid = hat.metal * 0.3f * metalSum + (1.0f - hat.metal) * midNoise;
        const auto side = (1.0f - 0.6f * hat.metal) * sideNoise;

        // Mid and side share coefficients but need their own filter states, as each state
        // remembers its own signal.
        const auto midFiltered = hat.midLowPass.process (hat.midHighPass.process (mid, hat.highPass).high, hat.lowPass).low;
        const auto sideFiltered = hat.sideLowPass.process (hat.sideHighPass.process (side, hat.highPass).high, hat.lowPass).low;

        float envelope, fizzRamp;

        // The body envelope is held at 1 until the ramp ends, so the decay starts from full level.
        // With 240 attack samples, n = 120 gives 0.5.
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

        // Only a positive attack tone adds level; a negative one just lowers the cutoffs.
        const auto attackLevel = std::max (hat.attackTone, 0.0f);
        const auto attackEnv = hat.attackToneEnv;
        hat.attackToneEnv *= hat.attackToneStep;

        auto fizzOut = 0.0f;

        // At zero fizz nothing is drawn and the fizz envelope stays at 1.
        if (hat.fizz > 0.0f)
        {
            if (n % hat.fizzPeriod == 0)
            {
                const auto r = random.nextFloat();
                // Squaring favours low values within 0.1 to 1: a draw of 0.5 gives 0.325. The
                // smoothing below softens each step by moving a quarter of the way per sample.
                hat.fizzHeld = 0.1f + 0.9f * r * r;
            }

            hat.fizzSmooth += 0.25f * (hat.fizzHeld - hat.fizzSmooth);
            const auto fizzNoise = dsp_rules::noise (random);
            fizzOut = hat.fizzState.process (fizzNoise, hat.fizzHighPass).high
                      * hat.fizzSmooth * hat.fizzEnv * hat.fizz * 0.9f * fizzRamp;
            hat.fizzEnv *= hat.fizzStep;
        }

        const auto amp = envelope * (1.0f + 1.5f * attackLevel * attackEnv) * hat.resoGain;
        const auto gain = voice.level * voice.fadeGain;

        // The fizz is added after amp because it has its own envelope, and only to the mid, so it
        // stays centred.
        const auto midOut = (midFiltered * amp + fizzOut) * gain;
        const auto sideOut = sideFiltered * gain * voice.width * amp;

        // A width of 0 removes the side and leaves both channels equal.
        const auto left = midOut + sideOut;
        const auto right = midOut - sideOut;
        buffers.left[i] += left;
        buffers.right[i] += right;
        buffers.sendLeft[i] += voice.send * left;
        buffers.sendRight[i] += voice.send * right;

        // This carries out the fade that fadeOutSound requests by setting the step.
        voice.fadeGain *= voice.fadeStep;

        // The fizz envelope is weighted by its amount, so a hat without fizz can end although that
        // envelope never decays.
        const auto tailDone = n >= hat.attackSamples
                              && hat.bodyEnv < silenceThreshold
                              && hat.fizzEnv * hat.fizz < silenceThreshold;

        if (voice.fadeGain < silenceThreshold || tailDone)
            voice.active = false;
    }
}
