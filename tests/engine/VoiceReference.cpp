/*
 * Renders kick, snare and clap voices sample by sample and provides the harness that compares them
 * with other renderers. renderHit sets up one voice with a seeded generator, passes it chunk by
 * chunk to whichever render function it is given, and returns the samples together with the final
 * age, activity and seed. All progress between chunks lives in the Voice and the generator, so any
 * split continues where the last chunk stopped. Results are compared by bits, so the order of the
 * float operations and of the noise draws is part of the result.
 */
#include "VoiceReference.h"

#include "engine/dsp/DeterministicMath.h"

#include <algorithm>

// The routines as first written, one sample at a time.
namespace
{
    // This is -80 dB. The renderers under comparison must end on the same sample, so the threshold
    // cannot be changed here alone.
    constexpr float silence = 0.0001f;
    // Any other click type takes the noise branch in renderKick.
    constexpr int tickClick = 1, pulseClick = 2;
} // namespace

// One sine feeds two paths: the body, driven through tanh, and the sub, which stays undriven. The
// click is added to both, and the optional tone low-pass filters the sum before level and fade
// apply.
void voice_reference::renderKick (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers,
                                  int numSamples) noexcept
{
    using namespace dsp_rules;

    auto& k = voice.kick;
    // With 480 attack and 960 hold samples, the decay starts at n = 1440.
    const auto envelopeStart = k.attackSamples + k.holdSamples;

    for (int i = 0; i < numSamples && voice.active; ++i)
    {
        const auto n = voice.age++;

        // Pitch sweep: starts sweepDepth semitones up and lands on the tuned note.
        // Past the sweep the factor is 2^0, exactly 1, so the power is skipped.
        const auto m = n < k.sweepSamples ? detmath::pow (1.0f - (float) n / k.sweepSamples, k.sweepCurve) : 0.0f;
        // Halfway through a sweep with curve 1, m is 0.5; a depth of 24 semitones then gives
        // 2^(0.5 * 24 / 12), twice the tuned frequency.
        advancePhase (k.phase, m > 0.0f ? detmath::pow (2.0f, m * k.sweepDepth / 12.0f) * k.phaseInc : k.phaseInc);
        const auto s = sine (k.phase);

        float body, sub;

        if (n < k.attackSamples)
        {
            // Rises from 0 and would reach 1 at n = attackSamples, where the next stage takes
            // over. With no attack samples this branch is never entered, so nothing is divided by
            // zero.
            body = sub = (float) n / (float) k.attackSamples;
        }
        else if (n < envelopeStart)
        {
            body = sub = 1.0f;
        }
        else
        {
            // The stored envelopes move only from here on, so the decay begins at their set-up
            // values however long attack and hold last.
            body = k.bodyEnv;
            sub = k.subEnv;
            k.bodyEnv *= k.bodyStep;
            k.subEnv *= k.subStep;
        }

        // Unlike the body, the punch decays from the first sample, also during attack and hold.
        const auto punch = k.punchEnv;
        k.punchEnv *= k.punchStep;

        const auto driven = detmath::tanh ((1.0f + k.punchAmount * punch) * body * s * k.driveGain) * k.driveNorm;

        auto click = 0.0f;

        if (k.clickEnv > silence)
        {
            if (k.clickType == pulseClick)
            {
                // The input is a box of pulseSamples ones. The filter keeps ringing after it, so
                // it must still be run with zeros.
                const auto input = n < k.pulseSamples ? 1.0f : 0.0f;
                click = 3.0f * k.clickFilter.k * k.clickState.process (input, k.clickFilter).band;
            }
            else if (k.clickType == tickClick)
            {
                k.clickPhase += k.clickInc;
                click = sineOfUnwrappedPhase (k.clickPhase);
            }
            else
            {
                // Draws happen only while the click is audible, so the length of the click decides
                // where the generator ends up.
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
        // Output is added and not assigned, because the buffers may already hold other sound.
        buffers.left[i] += out;
        buffers.right[i] += out;
        buffers.sendLeft[i] += voice.send * out;
        buffers.sendRight[i] += voice.send * out;

        voice.fadeGain *= voice.fadeStep;

        // A finished fade ends the voice at any stage. Otherwise attack and hold must be over and
        // body, sub and click all silent; a sub with no level is left out, so its longer envelope
        // cannot keep the voice alive.
        if (voice.fadeGain < silence
            || (n >= envelopeStart && n >= k.attackSamples && k.bodyEnv < silence
                && (k.subLevel <= 0.0f || k.subEnv < silence) && k.clickEnv < silence))
            voice.active = false;
    }
}

void voice_reference::renderSnare (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers,
                                   int numSamples) noexcept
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
        // With drop 0.5 the pitch starts 1.5 times too high if pitchEnv starts at 1, and settles
        // on the tuned increments as the envelope dies.
        const auto pitchMod = 1.0f + s.drop * s.pitchEnv;
        advancePhase (s.phase1, pitchMod * s.inc1);
        advancePhase (s.phase2, pitchMod * s.inc2);
        const auto s1 = sine (s.phase1);
        const auto s2 = sine (s.phase2);

        // Two draws per sample, A before B, even when the width is 0 and the second is not heard.
        // Skipping one would change all later noise.
        const auto noiseA = noise (random);
        const auto noiseB = noise (random);

        const auto w1 = s.midLowPass.process (s.midHighPass.process (noiseA, s.highPass).high, s.lowPass).low;
        const auto w2 = s.sideLowPass.process (s.sideHighPass.process (noiseB, s.highPass).high, s.lowPass).low;

        const auto wires = s.wireLevel * s.wireEnv;
        const auto g = level * fadeGain;

        // The click reuses the unfiltered noise of the mid wires, so it costs no extra draw.
        const auto mid =
            (w1 * wires + s1 * s.amp1 * s.env1 + s2 * s.amp2 * s.env2 + s.clickLevel * s.clickEnv * noiseA) * g;
        // Only wires enter the side signal, which keeps oscillators and click in the centre.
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

        // The second oscillator and the click have no say in the ending; including them would move
        // the last sample.
        if (fadeGain < silence || (s.wireEnv < silence && s.env1 < silence))
            active = false;
    }

    // Without this the next chunk would start again from the old state. The age grows by the
    // samples really rendered, including the one that ended the voice.
    voice.snare = s;
    voice.fadeGain = fadeGain;
    voice.age += i;
    voice.active = active;
}

void voice_reference::renderClap (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers,
                                  int numSamples) noexcept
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

            // The last burst also starts the tail, so the envelope is 1 + 0.65 = 1.65 on that
            // sample. Six bursts that all have time 0 start at n = 0 to 5, and the tail at n = 5.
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
        // Drawn after the mid noise and also at zero width, which fixes the count at two draws per
        // sample.
        const auto sideNoise = dsp_rules::noise (context.random);
        const auto side = clap.sideBand.process (sideNoise, clap.bandPass).band * k * amp * voice.width;

        const auto left = mid + side;
        const auto right = mid - side;
        buffers.left[i] += left;
        buffers.right[i] += right;
        buffers.sendLeft[i] += voice.send * left;
        buffers.sendRight[i] += voice.send * right;

        voice.fadeGain *= voice.fadeStep;

        // Between two bursts the envelopes may fall below the threshold, so the voice must not end
        // before the last burst has started.
        const auto tailDone = clap.nextBurst >= clap.burstCount && clap.tailEnv < silence && clap.burstEnv < silence;

        if (voice.fadeGain < silence || tailDone)
            voice.active = false;
    }
}

voice_reference::Rendered voice_reference::renderHit (const Hit& hit, RenderFunction render)
{
    juce::Random random (hit.seed);
    VoiceContext context {
        hit.params, random, hit.sampleRate, (float) hit.sampleRate, hit.livingAmount, hit.semitones
    };
    Voice voice;
    voice.sound = hit.sound;
    voice.active = true;
    hit.setUp (voice, context);
    // Living variation and semitones act through the set-up only; both are cleared before any
    // rendering.
    context.livingAmount = 0.0f;
    context.semitoneOffset = 0.0f;

    // The chunk list must not be empty, and its sizes must add up to more than zero or the loop
    // below would not advance.
    const auto largest = (size_t) *std::max_element (hit.chunks.begin(), hit.chunks.end());
    std::vector<float> buffers[4];
    Rendered result;

    for (size_t chunk = 0, done = 0; (int) done < hit.numSamples; ++chunk)
    {
        // The last chunk is cut to what remains: 11025 samples in chunks of 64 are 172 full ones
        // and one of 17.
        const auto n = (size_t) std::min (hit.chunks[chunk % hit.chunks.size()], hit.numSamples - (int) done);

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
            result.channels[ch].insert (result.channels[ch].end(), buffers[ch].begin(), buffers[ch].begin() + (long) n);

        done += n;

        // The choke starts at the first chunk end at or after chokeAfter: 700 becomes 704 with
        // chunks of 64 and 768 with 256. The test for a step of 1 makes it start once.
        if (hit.chokeAfter >= 0 && (int) done >= hit.chokeAfter && voice.fadeStep == 1.0f)
            voice.fadeStep = dsp_rules::decayCoefficient (0.008, hit.sampleRate);
    }

    result.endAge = voice.age;
    result.ended = ! voice.active;
    // The seed advances with each draw, so it shows whether two renderers drew equally often.
    result.seed = random.getSeed();
    return result;
}

long voice_reference::firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, which == would not do.
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;

    // If one vector is the beginning of the other, the shorter length is returned: 10 and 12 equal
    // samples give 10.
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}
