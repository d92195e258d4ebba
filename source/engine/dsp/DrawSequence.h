#pragma once

#include <juce_core/juce_core.h>
#include <limits>

/** juce::Random's generator (48-bit linear congruential) and nextFloat()'s mapping to 0..1,
    for voices that draw many numbers per block on a local copy of the engine generator's seed.
    Several draws are computed straight from one seed with jump-ahead constants, so they need
    not wait for each other; the seeds, and so the numbers, are exactly those of successive
    nextFloat() calls. Pure functions, safe on the audio thread. */
namespace lcg
{
    constexpr juce::uint64 multiplier = 0x5deece66dull, addend = 11, mask = 0xffffffffffffull;

    /** Multiplier and addend of several steps at once. */
    struct Jump
    {
        juce::uint64 multiplier, addend;
    };

    constexpr Jump jump (int steps) noexcept
    {
        Jump j { 1, 0 };

        for (int i = 0; i < steps; ++i)
            j = { (j.multiplier * lcg::multiplier) & mask, (j.addend * lcg::multiplier + lcg::addend) & mask };

        return j;
    }
} // namespace lcg

struct DrawSequence
{
    static constexpr lcg::Jump jumps[5] = { lcg::jump (0), lcg::jump (1), lcg::jump (2), lcg::jump (3), lcg::jump (4) };

    /** The generator's seed after 0 to 4 more draws from this seed. */
    static juce::uint64 ahead (juce::uint64 seed, int steps) noexcept
    {
        return (seed * jumps[steps].multiplier + jumps[steps].addend) & lcg::mask;
    }

    /** nextFloat() of the draw that leaves the generator at this seed. */
    static float toFloat (juce::uint64 seed) noexcept
    {
        const auto result = static_cast<float> (static_cast<juce::uint32> (seed >> 16))
                            / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    /** 2 * toFloat (seed) - 1, the white-noise sample of that draw, to the bit: 2^-31 times the
        32 bits is exactly twice toFloat, and the 32 bits that toFloat clamps (those rounding up to
        2^32) are replaced by the value that its clamp gives, 2^32 - 512, before converting. */
    static float toNoise (juce::uint64 seed) noexcept
    {
        const auto bits = static_cast<juce::uint32> (seed >> 16);
        const auto below = bits < 0xffffff80u ? bits : 0xfffffe00u;
        return static_cast<float> (below) * 0x1p-31f - 1.0f;
    }
};
