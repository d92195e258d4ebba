#include "engine/dsp/DeterministicMath.h"
#include "engine/voices/KickVoice.h"
#include "engine/voices/Voice.h"
#include "engine/dsp/SampleLanes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

namespace
{
    constexpr int blockLength = 128; // samples per stage pass; the stage arrays live on the stack

    /** The stage arrays of one block. */
    struct KickBlock
    {
        int startAge = 0;
        int length = 0; // samples the voice sounds in this block
        int clickSamples = 0; // samples from the start that compute a click value

        float increments[blockLength];
        double phases[blockLength];
        float body[blockLength], sub[blockLength], punch[blockLength], gain[blockLength], clickEnv[blockLength];
        float sines[blockLength], driven[blockLength], clicks[blockLength];
    };

    /** The phase increment of each sample: the pitch sweep, then the tuned note. Each sample's
        powers depend only on its age, so the samples do not wait for one another. */
    void sweepIncrements (const KickState& k, KickBlock& block, int numSamples) noexcept
    {
        // The ages only grow, so the samples inside the sweep come first. Past it the factor is
        // 2^0, exactly 1, so the powers are skipped. 2^x is pow (2, x) to the bit: both take the
        // same exponential of x * 128. Inside it the powers go several at a time through lanes.
        int sweeping = 0;
        while (sweeping < numSamples && (float) (block.startAge + sweeping) < k.sweepSamples)
            ++sweeping;

        float sweep[blockLength], factors[blockLength];

        for (int i = 0; i < sweeping; ++i)
            sweep[i] = 1.0f - (float) (block.startAge + i) / k.sweepSamples;

        detmath::powEachWidest (sweep, k.sweepCurve, sweep, sweeping);

        for (int i = 0; i < sweeping; ++i)
            factors[i] = sweep[i] * k.sweepDepth / 12.0f;

        detmath::exp2EachWidest (factors, factors, sweeping);

        for (int i = 0; i < sweeping; ++i)
            block.increments[i] = sweep[i] > 0.0f ? factors[i] * k.phaseInc : k.phaseInc;

        std::fill (block.increments + sweeping, block.increments + numSamples, k.phaseInc);
    }

    /** Phases, envelopes, gains and the end test, sample by sample: short chains of adds and
        multiplies. None of them depends on a random number or on the sound itself. */
    void runEnvelopes (Voice& voice, KickBlock& block, int numSamples) noexcept
    {
        auto& k = voice.kick;
        auto phase = k.phase;
        auto bodyEnv = k.bodyEnv, subEnv = k.subEnv, punchEnv = k.punchEnv, clickEnv = k.clickEnv;
        auto fadeGain = voice.fadeGain;
        const auto level = voice.level, fadeStep = voice.fadeStep;
        const auto attackSamples = k.attackSamples, envelopeStart = k.attackSamples + k.holdSamples;
        block.length = numSamples;
        block.clickSamples = 0;

        // The punch scales the drive by 1 + amount * envelope. Once that sum rounds to exactly
        // 1 it stays 1, as the envelope only falls; the envelope then goes to zero rather than
        // on through the subnormals, where every multiply is slow. Thousands of samples lie
        // between the two, so a test once a block is enough.
        if (1.0f + k.punchAmount * punchEnv == 1.0f)
            punchEnv = 0.0f;

        // Past the attack and hold, with the click's envelope below the threshold (where it
        // stays), most of the tests are settled and a leaner loop does the rest.
        const auto run = [&] (auto settledTag)
        {
            constexpr bool settled = decltype (settledTag)::value;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto n = block.startAge + i;

                dsp_rules::advancePhase (phase, block.increments[i]);
                block.phases[i] = phase;

                if (! settled && n < attackSamples)
                {
                    block.body[i] = block.sub[i] = (float) n / (float) attackSamples;
                }
                else if (! settled && n < envelopeStart)
                {
                    block.body[i] = block.sub[i] = 1.0f;
                }
                else
                {
                    block.body[i] = bodyEnv;
                    block.sub[i] = subEnv;
                    bodyEnv *= k.bodyStep;
                    subEnv *= k.subStep;
                }

                block.punch[i] = punchEnv;
                punchEnv *= k.punchStep;

                if constexpr (! settled)
                {
                    // The click is worked out later for the samples whose envelope is still
                    // above the threshold: those come first, as the envelope only falls.
                    block.clickEnv[i] = clickEnv;

                    if (clickEnv > silence)
                        block.clickSamples = i + 1;

                    if (clickEnv >= silence) // exactly at the threshold it keeps decaying so the end test can pass
                        clickEnv *= k.clickStep;
                }

                block.gain[i] = level * fadeGain;
                fadeGain *= fadeStep;

                const auto tailDone = settled ? bodyEnv < silence && (k.subLevel <= 0.0f || subEnv < silence)
                                              : n >= envelopeStart && n >= attackSamples && bodyEnv < silence
                                                    && (k.subLevel <= 0.0f || subEnv < silence) && clickEnv < silence;

                if (fadeGain < silence || tailDone)
                {
                    block.length = i + 1;
                    voice.active = false;
                    break;
                }
            }
        };

        if (block.startAge >= std::max (attackSamples, envelopeStart) && clickEnv < silence)
            run (std::true_type {});
        else
            run (std::false_type {});

        k.phase = phase;
        k.bodyEnv = bodyEnv;
        k.subEnv = subEnv;
        k.punchEnv = punchEnv;
        k.clickEnv = clickEnv;
        voice.fadeGain = fadeGain;
    }

    /** The body: a sine, driven. Independent from sample to sample, so several at a time go
        through the lanes of the sine and the tanh. */
    void driveBody (const KickState& k, KickBlock& block) noexcept
    {
        dsp_rules::sines (block.phases, block.sines, block.length);

        for (int i = 0; i < block.length; ++i)
            block.driven[i] = (1.0f + k.punchAmount * block.punch[i]) * block.body[i] * block.sines[i] * k.driveGain;

        detmath::tanhEachWidest (block.driven, block.driven, block.length);

        for (int i = 0; i < block.length; ++i)
            block.driven[i] *= k.driveNorm;
    }

    /** The click of the samples whose click envelope is still above the threshold; the noise
        click draws one number for each of them. */
    void renderClick (KickState& k, juce::Random& random, KickBlock& block) noexcept
    {
        const auto count = std::min (block.clickSamples, block.length);

        for (int i = 0; i < count; ++i)
        {
            const auto n = block.startAge + i;
            float click;

            if (k.clickType == pulseClick)
            {
                const auto input = n < k.pulseSamples ? 1.0f : 0.0f;
                click = 3.0f * k.clickFilter.k * k.clickState.process (input, k.clickFilter).band;
            }
            else if (k.clickType == tickClick)
            {
                k.clickPhase += k.clickInc;
                click = dsp_rules::sineOfUnwrappedPhase (k.clickPhase);
            }
            else
            {
                const auto input = dsp_rules::noise (random);
                click = 2.0f * k.clickFilter.k * k.clickState.process (input, k.clickFilter).band;
            }

            block.clicks[i] = k.clickLevel * 0.6f * block.clickEnv[i] * click;
        }

        for (int i = count; i < block.length; ++i)
            block.clicks[i] = 0.0f;
    }

    /** Body, sub and click mixed, the optional low-pass, and the output. Without the low-pass
        the samples are independent, and four at a time go through vector lanes, each lane doing
        a single sample's arithmetic. */
    void mixAndAdd (Voice& voice, const KickBlock& block, const VoiceBuffers& buffers) noexcept
    {
        using Lanes = float __attribute__ ((vector_size (16)));

        auto& k = voice.kick;
        const auto send = voice.send;
        const auto subLevel = k.subLevel;
        float* const left = buffers.left;
        float* const right = buffers.right;
        float* const sendLeft = buffers.sendLeft;
        float* const sendRight = buffers.sendRight;

        if (k.toneOn)
        {
            auto toneState = k.toneState;

            for (int i = 0; i < block.length; ++i)
            {
                auto y = 0.75f * block.driven[i] + 0.45f * block.sub[i] * block.sines[i] * subLevel + block.clicks[i];
                y = toneState.process (y, k.toneFilter).low;

                const auto out = block.gain[i] * y;
                left[i] += out;
                right[i] += out;
                sendLeft[i] += send * out;
                sendRight[i] += send * out;
            }

            k.toneState = toneState;
            return;
        }

        // Without a send (the default) the send pair is left alone: it only ever holds sums
        // that started from +0, never -0, so adding a zero would change none of its bits.
        const auto sending = send != 0.0f;

        const auto mix = [&] (auto zero, int i, auto sendingTag)
        {
            using Sample = decltype (zero);
            const auto load = [i] (const float* source) { return sample_lanes::load<Sample> (source + i); };
            const auto addTo = [i] (float* target, Sample x) { sample_lanes::addTo (target + i, x); };

            const auto y = 0.75f * load (block.driven) + 0.45f * load (block.sub) * load (block.sines) * subLevel
                           + load (block.clicks);
            const auto out = load (block.gain) * y;
            addTo (left, out);
            addTo (right, out);

            if constexpr (decltype (sendingTag)::value)
            {
                addTo (sendLeft, send * out);
                addTo (sendRight, send * out);
            }
        };

        const auto run = [&] (auto sendingTag)
        {
            int i = 0;

            for (; i + 4 <= block.length; i += 4)
                mix (Lanes {}, i, sendingTag);

            for (; i < block.length; ++i)
                mix (0.0f, i, sendingTag);
        };

        if (sending)
            run (std::true_type {});
        else
            run (std::false_type {});
    }
} // namespace

void renderKick (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept
{
    // Stage by stage over blocks: every value is computed with the same operations in the same
    // order as a plain per-sample loop would, but the long chain of each sample (sine, drive,
    // mix) no longer waits for the previous sample's.
    for (int done = 0; done < numSamples && voice.active;)
    {
        const auto length = std::min (blockLength, numSamples - done);
        KickBlock block;
        block.startAge = voice.age;

        sweepIncrements (voice.kick, block, length);
        runEnvelopes (voice, block, length);
        driveBody (voice.kick, block);
        renderClick (voice.kick, context.random, block);
        mixAndAdd (voice, block,
                   { buffers.left + done, buffers.right + done, buffers.sendLeft + done, buffers.sendRight + done });

        voice.age = block.startAge + block.length;
        done += length;
    }
}
