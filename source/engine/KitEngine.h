#pragma once

#include "engine/KitParams.h"

/** Where one render call writes: a stereo pair per sound (indexed by sound) and one for the
    reverb return, each already offset to the first sample to be written. Several pairs may
    point at the same buffer; an engine only ever adds into them. */
struct KitOutputs
{
    static constexpr int maxSounds = 16;

    float* left[maxSounds] {};
    float* right[maxSounds] {};
    float* reverbLeft = nullptr;
    float* reverbRight = nullptr;
};

/** The interface through which the processor and the offline renderer drive a synthesis engine.

    An engine is used from one thread at a time. Everything except construction, prepare and
    the destructor runs on the audio thread (or inside one offline render call) and must never
    allocate, lock or touch the file system.
*/
class KitEngine
{
public:
    virtual ~KitEngine() = default;

    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    /** Takes the parameter snapshot that the following triggers and renders use. */
    virtual void setParameters (const KitParams& newParameters) noexcept = 0;
    /** Switches the shared reverb on or off; when off its return is silent. Only offline renders
        turn it off. */
    virtual void setReverbEnabled (bool shouldBeEnabled) noexcept = 0;
    virtual void trigger (int sound, int variant, bool living, float velocity, float semitones) = 0;
    virtual void stopSound (int sound) = 0;
    virtual void release (int /*sound*/) {}
    virtual void setTempo (double /*bpm*/) {}
    virtual void render (const KitOutputs& outputs, int numSamples) = 0;
    virtual bool isSounding() const = 0;

    /** True when the next render would add nothing at all (no voice, no reverb running), so a
        caller may skip work on a block that stays silent. An engine that cannot tell says no. */
    virtual bool isIdle() const noexcept { return false; }
};
