#pragma once

#include "engine/dsp/ReverbCore.h"

/** The shared reverb on the send bus and the gate that can cut its tail a set time after each
    hit. Owned by DrumEngine; prepare allocates the delay lines, everything else runs on the
    audio thread (or inside one offline render) and never allocates. */
class ReverbGate
{
public:
    /** Sizes the delay lines for the rate and clears everything. The reverb's parameters are set
        from reverbSize first, so that its 10 ms smoothing starts at the targets and a fresh
        engine's return carries no dry signal. */
    void prepare (double sampleRate, float reverbSize);

    /** Clears the delay lines, opens the gate and forgets the hold and the last peak. */
    void reset() noexcept;

    /** Keeps the gate open for at least gateMs after this moment (a hit with Space above 0). */
    void arm (float gateMs) noexcept;

    /** Runs the send pair through the reverb in place (it holds the wet signal afterwards) and
        adds the gated return, scaled by returnLevel, into the output pair (either may be null). */
    void process (float* sendLeft, float* sendRight, int numSamples, float* outLeft, float* outRight, float reverbSize,
                  float gateMs, float returnLevel) noexcept;

    /** What the stage does when the engine's reverb switch is off: the return is silent. */
    void bypass() noexcept { lastPeak = 0.0f; }

    /** The largest absolute value added by the last processed chunk. */
    float getLastPeak() const noexcept { return lastPeak; }

    int getHoldSamples() const noexcept { return holdSamples; }
    float getGateLevel() const noexcept { return gateLevel; }

private:
    void setReverbParameters (float reverbSize) noexcept;
    static float addReturn (const float* sendLeft, const float* sendRight, float* outLeft, float* outRight, int index,
                            float level, float returnLevel, float peak) noexcept;

    ReverbCore reverb;
    float sampleRate = 48000.0f;
    float gateLevel = 1.0f;
    float riseCoefficient = 0.0f, fallCoefficient = 0.0f;
    float lastPeak = 0.0f;
    int holdSamples = 0;
};
