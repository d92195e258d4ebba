#include "engine/dsp/DeterministicMath.h"
#include "engine/ReverbGate.h"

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

float ReverbGate::addReturn (const float* sendLeft, const float* sendRight, float* outLeft, float* outRight, int i,
                             float level, float returnLevel, float peak) noexcept
{
    const auto left = sendLeft[i] * level * returnLevel;
    const auto right = sendRight[i] * level * returnLevel;

    if (outLeft != nullptr)
        outLeft[i] += left;

    if (outRight != nullptr)
        outRight[i] += right;

    return std::max (peak, std::max (std::abs (left), std::abs (right)));
}

void ReverbGate::process (float* sendLeft, float* sendRight, int numSamples, float* outLeft, float* outRight,
                          float reverbSize, float gateMs, float returnLevel) noexcept
{
    setReverbParameters (reverbSize);
    reverb.processStereo (sendLeft, sendRight, numSamples);

    const bool gateOn = gateMs >= 1.0f;
    auto peak = 0.0f;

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
            peak = addReturn (sendLeft, sendRight, outLeft, outRight, i, gateLevel, returnLevel, peak);
        }

        const auto level = gateLevel;
        for (; i < end; ++i)
            peak = addReturn (sendLeft, sendRight, outLeft, outRight, i, level, returnLevel, peak);
    }

    lastPeak = peak;
}
