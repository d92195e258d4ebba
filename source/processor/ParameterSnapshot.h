#pragma once

#include "kit/ParameterTable.h"

#include <array>

/** Reads the value tree's raw parameter values into a KitParams for the engine.

    The raw-value pointers are looked up once, on the message thread, when the snapshot is made;
    fill() then runs on the audio thread without searching, allocating or locking.
*/
class ParameterSnapshot
{
public:
    explicit ParameterSnapshot (const juce::AudioProcessorValueTreeState& state);

    /** Overwrites every field whose parameter exists in the tree; others keep their values. */
    void fill (KitParams& params) const noexcept;

    /** A snapshot that starts from the engine's defaults. */
    KitParams read() const noexcept;

private:
    std::array<const std::atomic<float>*, (size_t) numParameters> rawValues {};
};
