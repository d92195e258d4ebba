#pragma once

#include "engine/dsp/DeterministicMath.h"
#include <cmath>

/** The master stage's soft clipper: unchanged up to 0.8, then a tanh knee that bends towards
    full scale. In single precision the knee would round to exactly 1.0 for loud input, so the
    result is held just below it: the output never reaches full scale. */
inline float softClip (float y) noexcept
{
    constexpr float threshold = 0.8f;
    constexpr float knee = 1.0f - threshold; // 0.19999999 in single precision
    constexpr float belowFullScale = 0.99999994f;

    const auto magnitude = std::abs (y);
    if (magnitude <= threshold)
        return y;

    auto shaped = threshold + knee * detmath::tanh ((magnitude - threshold) / knee);
    if (shaped > belowFullScale)
        shaped = belowFullScale;

    return y < 0.0f ? -shaped : shaped;
}
