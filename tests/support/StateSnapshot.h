#pragma once

#include "processor/KitProcessor.h"

#include <array>
#include <map>

namespace thrumwell_test
{
    /** Everything a processor's saved state carries (every parameter's raw value, the note map,
        the Keys settings, the preset name, the patterns and the own tempo), captured for
        comparing two states. */
    struct StateSnapshot
    {
        explicit StateSnapshot (const KitProcessor& processor);

        bool operator== (const StateSnapshot& other) const { return differenceFrom (other).isEmpty(); }
        bool operator!= (const StateSnapshot& other) const { return ! operator== (other); }

        /** Empty when equal, else the first thing that differs, for a failure message. */
        juce::String differenceFrom (const StateSnapshot& other) const;

        std::map<juce::String, float> parameters;
        std::array<juce::uint32, 128> notes {};
        int keysPad = 0, keysLow = 0, keysHigh = 0, keysRoot = 0;
        juce::String presetName;
        PatternBank patterns;
        double ownTempo = 0.0;
    };
} // namespace thrumwell_test
