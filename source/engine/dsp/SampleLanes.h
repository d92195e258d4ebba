#pragma once

#include <cstring>

/** Unaligned loads and adds of one sample (float) or of a vector of samples, for the mix loops
    that run independent samples side by side, each lane doing one sample's arithmetic in the
    same order as the one-at-a-time loop. */
namespace sample_lanes
{
    template <typename Sample>
    inline Sample load (const float* source) noexcept
    {
        Sample x;
        std::memcpy (&x, source, sizeof (x));
        return x;
    }

    template <typename Sample>
    inline void addTo (float* target, Sample x) noexcept
    {
        Sample y;
        std::memcpy (&y, target, sizeof (y));
        y += x;
        std::memcpy (target, &y, sizeof (y));
    }
} // namespace sample_lanes
