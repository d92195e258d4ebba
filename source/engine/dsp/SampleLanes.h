#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** Unaligned loads and adds of one sample (float) or of a vector of samples, for the mix loops
    that run independent samples side by side, each lane doing one sample's arithmetic in the
    same order as the one-at-a-time loop; and the peak of a run of samples. */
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

    /** The largest of peak and the samples' magnitudes (NaNs ignored), four running maxima side
        by side in the lanes of one vector: the largest of a set does not depend on the order it
        is looked through in. Each lane takes std::max's choice (a NaN never replaces a lane). */
    inline float peakMagnitude (const float* samples, int n, float peak = 0.0f) noexcept
    {
        using Lanes = float __attribute__ ((vector_size (16)));
        using LaneBits = uint32_t __attribute__ ((vector_size (16)));

        Lanes lanes { peak, peak, peak, peak };
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto magnitudes = (Lanes) ((LaneBits) load<Lanes> (samples + i) & 0x7fffffffu);
            lanes = lanes < magnitudes ? magnitudes : lanes;
        }

        for (; i < n; ++i)
            lanes[0] = std::max (lanes[0], std::abs (samples[i]));

        return std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    }
} // namespace sample_lanes
