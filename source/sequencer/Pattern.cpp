#include "sequencer/Pattern.h"

#include <algorithm>

void Pattern::sanitise() noexcept
{
    length = std::clamp (length, 1, maxSteps);
    swing = std::clamp (swing, 0, maxSwing);
    normalVelocity = std::clamp (normalVelocity, 1, 127);

    if ((int) rate > (int) StepRate::thirtySecond)
        rate = StepRate::sixteenth;

    // An off step carries nothing, so a pattern equals what the state stores of it.
    for (auto& row : rows)
        for (auto& step : row)
            step = step.on ? Step { true, step.accent, (std::uint8_t) (step.chance & 3) } : Step {};
}

bool Pattern::isEmpty() const noexcept
{
    for (int row = 0; row < maxRows; ++row)
        for (int step = 0; step < length; ++step)
            if (at (row, step).on)
                return false;

    return true;
}

bool Pattern::operator== (const Pattern& other) const noexcept
{
    return length == other.length && rate == other.rate && swing == other.swing
           && normalVelocity == other.normalVelocity && rows == other.rows;
}

namespace pattern_timing
{
    double stepQuarters (StepRate rate) noexcept
    {
        switch (rate)
        {
            case StepRate::eighth:
                return 0.5;
            case StepRate::sixteenthTriplet:
                return 1.0 / 6.0;
            case StepRate::thirtySecond:
                return 0.125;
            case StepRate::sixteenth:
                break;
        }

        return 0.25;
    }

    double stepOffsetQuarters (const Pattern& pattern, int step) noexcept
    {
        const auto length = stepQuarters (pattern.rate);
        const auto swingDelay = (step & 1) != 0 ? 0.5 * length * pattern.swing / 100.0 : 0.0;
        return step * length + swingDelay;
    }

    double patternQuarters (const Pattern& pattern) noexcept { return pattern.length * stepQuarters (pattern.rate); }
} // namespace pattern_timing

char patternLetter (int index) noexcept { return (char) ('A' + std::clamp (index, 0, PatternBank::numPatterns - 1)); }
