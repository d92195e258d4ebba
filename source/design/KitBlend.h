#pragma once

#include "design/KitValues.h"

/** Morph's blend of two kits: every continuous parameter moves linearly through its own
    normalised range (so skewed ranges move evenly), choices and switches take the second kit's
    value above one half. Built on the message thread; normalise and blend allocate nothing and
    may run on the audio thread. */
class KitBlend
{
public:
    KitBlend();

    /** Each value as a 0..1 proportion of its parameter's range. */
    void normalise (const KitValues& plain, KitValues& normalised) const noexcept;

    /** The kit at position t (0 = a, 1 = b) into params. At either end, and for every value the
        two kits share, the kit's own value is used as it is. */
    void blend (const KitValues& a, const KitValues& normalisedA, const KitValues& b, const KitValues& normalisedB,
                float t, KitParams& params) const noexcept;

    /** One parameter's blended plain value (the table row's index). */
    float blendOne (size_t index, float a, float b, float t) const noexcept;

    /** The same for callers without normalised copies (message thread). */
    KitParams blend (const KitValues& a, const KitValues& b, float t) const noexcept;

private:
    std::array<juce::NormalisableRange<float>, (size_t) numParameters> ranges;
    std::array<bool, (size_t) numParameters> continuous {};
};
