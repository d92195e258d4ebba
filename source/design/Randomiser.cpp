#include "design/Randomiser.h"

namespace
{
    // juce::Random's first draws barely differ between neighbouring seeds (0, 1, 2, ... all
    // start near 0), so the seed a user types is spread over all 64 bits first (splitmix64).
    juce::int64 spread (juce::int64 seed) noexcept
    {
        auto z = (juce::uint64) seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (juce::int64) (z ^ (z >> 31));
    }
} // namespace

namespace randomiser
{
    KitValues randomise (const KitValues& kit, unsigned sounds, float amount, juce::int64 seed) noexcept
    {
        auto result = kit;
        const auto a = juce::jlimit (0.0f, 1.0f, amount);
        juce::Random random (spread (seed));

        for (size_t i = 0; i < result.values.size(); ++i)
        {
            const auto& rule = designRanges[i];

            if (rule.move == DesignRange::Move::never || (rule.sounds & sounds) == 0)
                continue;

            const auto& spec = parameterTable[i];
            const auto range = spec.normalisableRange();
            auto& value = result.values[i];

            if (rule.move == DesignRange::Move::choice)
            {
                // Both draws always, so a choice's outcome never shifts the parameters after it.
                const auto change = random.nextFloat() < a && a >= 0.5f;
                const auto offset = 1 + random.nextInt (juce::jmax (1, spec.numChoices - 1));

                if (change && spec.numChoices > 1)
                    value = (float) (((int) value + offset) % spec.numChoices);

                continue;
            }

            const auto low = range.convertTo0to1 (rule.low), high = range.convertTo0to1 (rule.high);
            const auto step = a * (high - low) * (2.0f * random.nextFloat() - 1.0f);
            const auto moved = juce::jlimit (low, high, range.convertTo0to1 (value) + step);
            value = juce::jlimit (rule.low, rule.high, range.snapToLegalValue (range.convertFrom0to1 (moved)));
        }

        return result;
    }

    const design_ranges::Target* findTarget (const juce::String& id) noexcept
    {
        for (const auto& target : design_ranges::targets)
            if (id.equalsIgnoreCase (target.id) || id.equalsIgnoreCase (target.name))
                return &target;

        return nullptr;
    }

    const design_ranges::Target* targetFor (unsigned sounds) noexcept
    {
        for (const auto& target : design_ranges::targets)
            if (target.sounds == sounds)
                return &target;

        return nullptr;
    }
} // namespace randomiser
