#include "design/KitBlend.h"

KitBlend::KitBlend()
{
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        ranges[i] = spec.normalisableRange();
        continuous[i] = spec.recipe != ParameterRecipe::choice && spec.recipe != ParameterRecipe::toggle;
    }
}

void KitBlend::normalise (const KitValues& plain, KitValues& normalised) const noexcept
{
    for (size_t i = 0; i < ranges.size(); ++i)
        normalised.values[i] = ranges[i].convertTo0to1 (plain.values[i]);
}

void KitBlend::blend (const KitValues& a, const KitValues& normalisedA, const KitValues& b,
                      const KitValues& normalisedB, float t, KitParams& params) const noexcept
{
    if (t <= 0.0f || a == b)
    {
        kit_values::apply (a, params);
        return;
    }

    if (t >= 1.0f)
    {
        kit_values::apply (b, params);
        return;
    }

    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const auto from = a.values[i], to = b.values[i];
        auto value = from;

        if (from != to)
        {
            if (continuous[i])
            {
                const auto p = normalisedA.values[i] + (normalisedB.values[i] - normalisedA.values[i]) * t;
                value = ranges[i].convertFrom0to1 (p);
            }
            else
            {
                value = t > 0.5f ? to : from;
            }
        }

        parameterTable[i].field.apply (params, value);
    }
}

KitParams KitBlend::blend (const KitValues& a, const KitValues& b, float t) const noexcept
{
    KitValues normalisedA, normalisedB;
    normalise (a, normalisedA);
    normalise (b, normalisedB);

    KitParams params;
    blend (a, normalisedA, b, normalisedB, t, params);
    return params;
}

float KitBlend::blendOne (size_t index, float a, float b, float t) const noexcept
{
    if (t <= 0.0f || a == b || index >= ranges.size())
        return a;

    if (t >= 1.0f)
        return b;

    if (! continuous[index])
        return t > 0.5f ? b : a;

    const auto& range = ranges[index];
    const auto from = range.convertTo0to1 (a), to = range.convertTo0to1 (b);
    return range.convertFrom0to1 (from + (to - from) * t);
}
