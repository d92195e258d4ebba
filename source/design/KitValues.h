#pragma once

#include "kit/ParameterTable.h"

#include <array>

/** The kit's parameters (every row of parameterTable, in table order) as plain values: what a
    kit slot holds, what Morph blends and what Randomise changes. Trivially copyable, so it can
    be published to the audio thread whole. */
struct KitValues
{
    std::array<float, (size_t) numParameters> values {};

    bool operator== (const KitValues& other) const noexcept { return values == other.values; }
    bool operator!= (const KitValues& other) const noexcept { return values != other.values; }
};

namespace kit_values
{
    /** Every parameter at its default. */
    KitValues defaults();

    /** The value tree's current values (message thread). */
    KitValues read (const juce::AudioProcessorValueTreeState& state);

    /** Sets every parameter that differs through the host, so the host sees each change
        (message thread). Values are snapped to their parameter's range. */
    void write (juce::AudioProcessorValueTreeState& state, const KitValues& values);

    /** The engine snapshot of a kit: each row's value through its snapshot field. */
    void apply (const KitValues& values, KitParams& params) noexcept;

    /** PARAM children ("id", "value"), in the value-tree state's order (by ID), under a tree of
        the given type. */
    juce::ValueTree toTree (const KitValues& values, const juce::Identifier& type);

    /** Reads PARAM children as the state reader does: the first child carrying an ID, its
        value clamped and snapped; a missing or non-finite value gives the default. */
    KitValues fromTree (const juce::ValueTree& tree);
} // namespace kit_values
