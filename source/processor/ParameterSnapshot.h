#pragma once

#include "kit/ParameterTable.h"

#include <array>
#include <atomic>

/** Reads the value tree's raw parameter values into a KitParams for the engine.

    The raw-value pointers are looked up once, on the message thread, when the snapshot is made;
    fill() and refresh() then run on the audio thread without searching, allocating or locking.

    Every parameter of the table is listened to: a change, from whichever thread makes it, bumps
    a counter after the tree has stored the new raw value, so the audio thread learns with one
    atomic load whether a snapshot taken earlier is still current. A parameter appended to the
    table is read and listened to like the others.
*/
class ParameterSnapshot : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ParameterSnapshot (juce::AudioProcessorValueTreeState& state);
    ~ParameterSnapshot() override;

    /** Overwrites every field whose parameter exists in the tree; others keep their values. */
    void fill (KitParams& params) const noexcept;

    /** A snapshot that starts from the engine's defaults. */
    KitParams read() const noexcept;

    /** Fills params when a parameter has moved since the last refresh that filled (or when
        none has filled yet) and returns true; otherwise leaves params alone and returns false.
        Audio thread only: it keeps what it saw last. */
    bool refresh (KitParams& params) noexcept;

    /** Counts the parameter changes so far (any thread). */
    juce::uint32 getChangeCount() const noexcept { return changes.load(); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& tree;
    std::array<const std::atomic<float>*, (size_t) numParameters> rawValues {};

    // Starts one ahead of what was seen, so that the first refresh fills.
    std::atomic<juce::uint32> changes { 1 };
    juce::uint32 seenChanges = 0;
};
