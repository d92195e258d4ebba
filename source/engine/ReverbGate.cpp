#include "engine/dsp/DeterministicMath.h"
#include "engine/ReverbGate.h"
#include "engine/dsp/SampleLanes.h"

#include <cstring>

void ReverbGate::prepare (double newSampleRate, float reverbSize)
{
    sampleRate = (float) newSampleRate;

    // The reverb ramps its gains from the values it held when setSampleRate ran; starting from
    // its defaults (a dry level of 0.4) would leak the dry send into the first 10 ms of the return.
    setReverbParameters (reverbSize);
    reverb.setSampleRate (newSampleRate);

    riseCoefficient = detmath::exp (-1.0f / (0.001f * sampleRate));
    fallCoefficient = detmath::exp (-1.0f / (0.03f * sampleRate));
    reset();
}

void ReverbGate::reset() noexcept
{
    reverb.reset();
    gateLevel = 1.0f;
    lastPeak = 0.0f;
    holdSamples = 0;
    roomRunning = false;
    lastInputSilent = true;
    samplesSinceStart = 0;
    samplesUntilCheck = 0;
}

void ReverbGate::arm (float gateMs) noexcept
{
    holdSamples = std::max (holdSamples, (int) (gateMs * 0.001f * sampleRate));
}

void ReverbGate::setReverbParameters (float reverbSize) noexcept
{
    ReverbCore::Parameters parameters;
    parameters.roomSize = 0.3f + 0.68f * reverbSize;
    parameters.damping = 0.45f;
    parameters.wetLevel = 0.33f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);
}

namespace
{
    using Lanes = float __attribute__ ((vector_size (16)));

    /** Adds wet * level * returnLevel into the outputs (either may be null) over [start, end),
        four samples to a vector, each lane doing a single sample's arithmetic, and returns the
        peak grown by the largest magnitude added. NaNs never enter the peak, as with std::max. */
    float addReturn (const float* sendLeft, const float* sendRight, float* outLeft, float* outRight, int start, int end,
                     float level, float returnLevel, float peak) noexcept
    {
        const auto step = [&] (auto zero, int i, auto& lanePeak)
        {
            using Sample = decltype (zero);
            const auto load = [i] (const float* source) { return sample_lanes::load<Sample> (source + i); };
            const auto addTo = [i] (float* target, Sample x) { sample_lanes::addTo (target + i, x); };
            const auto magnitude = [] (Sample x)
            {
                if constexpr (std::is_same_v<Sample, float>)
                    return std::abs (x);
                else
                    return (Sample) ((__attribute__ ((vector_size (16))) unsigned int) x & 0x7fffffffu);
            };

            const auto left = load (sendLeft) * level * returnLevel;
            const auto right = load (sendRight) * level * returnLevel;

            if (outLeft != nullptr)
                addTo (outLeft, left);

            if (outRight != nullptr)
                addTo (outRight, right);

            const auto l = magnitude (left), r = magnitude (right);
            const auto louder = l < r ? r : l;
            lanePeak = lanePeak < louder ? louder : lanePeak;
        };

        auto i = start;
        Lanes lanePeak { peak, peak, peak, peak };

        for (; i + 4 <= end; i += 4)
            step (Lanes {}, i, lanePeak);

        for (int lane = 0; lane < 4; ++lane)
            peak = std::max (peak, lanePeak[lane]);

        for (; i < end; ++i)
            step (0.0f, i, peak);

        return peak;
    }
} // namespace

template <typename AddReturn>
void ReverbGate::runGate (int numSamples, float gateMs, AddReturn&& addReturn) noexcept
{
    const bool gateOn = gateMs >= 1.0f;

    // The gate's target stays the same over two stretches: open while the hold lasts, then shut
    // (or open throughout with the gate off). Once the level has reached its target it no longer
    // moves, and the samples of the stretch need no running level.
    for (int i = 0; i < numSamples;)
    {
        const auto target = ! gateOn || holdSamples > 0 ? 1.0f : 0.0f;
        const auto stretch = gateOn && holdSamples > 0 ? std::min (holdSamples, numSamples - i) : numSamples - i;
        const auto end = i + stretch;
        holdSamples = std::max (0, holdSamples - stretch); // it counts down with the gate off too

        for (; i < end && gateLevel != target; ++i)
        {
            const auto w = target > gateLevel ? riseCoefficient : fallCoefficient;
            gateLevel = (gateLevel - target) * w + target;
            addReturn (i, i + 1, gateLevel);
        }

        addReturn (i, end, gateLevel);
        i = end;
    }
}

namespace
{
    /** True when every sample is +0 or -0. The bits are ORed, which vectorises, unlike a sum. */
    bool allZero (const float* left, const float* right, int numSamples) noexcept
    {
        uint32_t bits = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t l, r;
            std::memcpy (&l, left + i, sizeof (l));
            std::memcpy (&r, right + i, sizeof (r));
            bits |= l | r;
        }

        return (bits & 0x7fffffffu) == 0;
    }
} // namespace

void ReverbGate::process (float* sendLeft, float* sendRight, int numSamples, float* outLeft, float* outRight,
                          float reverbSize, float gateMs, float returnLevel, bool inputSilent) noexcept
{
    const auto silent = inputSilent || allZero (sendLeft, sendRight, numSamples);

    if (! roomRunning)
    {
        if (silent)
        {
            runGate (numSamples, gateMs, [] (int, int, float) {});
            lastPeak = 0.0f;
            return;
        }

        // Parameter ramps jump to their targets, as in a room that had run on silence all along.
        setReverbParameters (reverbSize);
        reverb.clear();
        roomRunning = true;
        samplesSinceStart = 0;
    }

    lastInputSilent = silent;
    samplesSinceStart = std::min (samplesSinceStart + numSamples, reverb.longestCombLength());
    samplesUntilCheck = std::max (0, samplesUntilCheck - numSamples);

    setReverbParameters (reverbSize);
    reverb.processStereo (sendLeft, sendRight, numSamples);

    auto peak = 0.0f;
    runGate (numSamples, gateMs,
             [&] (int start, int end, float level)
             { peak = addReturn (sendLeft, sendRight, outLeft, outRight, start, end, level, returnLevel, peak); });

    lastPeak = peak;
}

void ReverbGate::stopIfSettled (bool voicesSending) noexcept
{
    if (! roomRunning || ! lastInputSilent || ! (lastPeak <= settledLevel))
        return;

    if (samplesUntilCheck > 0)
        return;

    const auto held = reverb.peakOfState();
    const auto settled = ! voicesSending && samplesSinceStart >= reverb.longestCombLength() && held <= settledLevel;

    if (held == 0.0f || settled)
    {
        reverb.clear();
        roomRunning = false;
        return;
    }

    // Looking costs about as much as running the room for a while; wait before looking again.
    samplesUntilCheck = reverb.longestCombLength();
}
