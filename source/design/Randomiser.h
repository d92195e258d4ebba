#pragma once

#include "design/KitValues.h"
#include "kit/DesignRanges.h"

/** Randomise: throws a kit, or some of its sounds, in a new direction by an amount.

    Each continuous parameter of the chosen sounds moves by up to amount times its musical range
    (designRanges), around its current value and measured in its own normalised range, and
    stays inside that range; choices change only at an amount of one half and above, each with
    a chance of the amount. What designRanges marks as never moving never moves. The same kit,
    sounds, amount and seed always give the same result, so the window and the render tool
    agree. A pure function: any thread, no allocation. */
namespace randomiser
{
    /** amount is 0..1; sounds a mask of design_sounds bits. */
    KitValues randomise (const KitValues& kit, unsigned sounds, float amount, juce::int64 seed) noexcept;

    /** The target of a render-tool name ("kick", "hats", "kit", ...), or null. */
    const design_ranges::Target* findTarget (const juce::String& id) noexcept;

    /** The target whose sounds are exactly these (the hats' shared page is "Hats"), or null. */
    const design_ranges::Target* targetFor (unsigned sounds) noexcept;
} // namespace randomiser
