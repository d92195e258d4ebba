#pragma once

#include "engine/dsp/ReverbCore.h"

/** The shared reverb on the send bus and the gate that can cut its tail a set time after each
    hit. Owned by DrumEngine; prepare allocates the delay lines, everything else runs on the
    audio thread (or inside one offline render) and never allocates.

    The room stops running once its input is silent and everything it holds has fallen below
    settledLevel (stopIfSettled), and starts again, cleared, on the next send. While it is
    stopped the gate keeps counting and moving exactly as before. */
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
        adds the gated return, scaled by returnLevel, into the output pair (either may be null).
        inputSilent promises that the send pair holds only zeros (nothing played into it), which
        spares looking; a stopped room is left stopped when its input is silent. */
    void process (float* sendLeft, float* sendRight, int numSamples, float* outLeft, float* outRight, float reverbSize,
                  float gateMs, float returnLevel, bool inputSilent = false) noexcept;

    /** Stops and clears the room when the last processed chunk had a silent input and a return
        of at most settledLevel, the room has run for one pass of its longest comb, and all it
        holds is at most settledLevel: or at once when all it holds is exactly zero. With
        voicesSending (a voice with a send above 0 is still active) only the exact case applies,
        so that a caller rendering until isSounding() turns false never hears the difference.
        Call it between render calls, not between the chunks of one. */
    void stopIfSettled (bool voicesSending) noexcept;

    /** Whether the room is running, so that the send pair must be cleared for it. */
    bool isRoomRunning() const noexcept { return roomRunning; }

    /** Below what the engine reports as sounding, and above the room's own rounding floor: a
        reverb that only rings from its undenormalising never falls below about 1e-5. */
    static constexpr float settledLevel = 0x1p-17f;

    /** What the stage does when the engine's reverb switch is off: the return is silent. */
    void bypass() noexcept { lastPeak = 0.0f; }

    /** The largest absolute value added by the last processed chunk. */
    float getLastPeak() const noexcept { return lastPeak; }

    int getHoldSamples() const noexcept { return holdSamples; }
    float getGateLevel() const noexcept { return gateLevel; }

private:
    void setReverbParameters (float reverbSize) noexcept;
    template <typename AddReturn>
    void runGate (int numSamples, float gateMs, AddReturn&& addReturn) noexcept;

    ReverbCore reverb;
    float sampleRate = 48000.0f;
    float gateLevel = 1.0f;
    float riseCoefficient = 0.0f, fallCoefficient = 0.0f;
    float lastPeak = 0.0f;
    int holdSamples = 0;

    bool roomRunning = false; // a reset room holds only zeros, so it need not run
    bool lastInputSilent = true;
    int samplesSinceStart = 0; // while running, up to the longest comb length
    int samplesUntilCheck = 0; // after a failed look at the room, when to look again
};
