#include "design/MorphedKit.h"

MorphedKit::MorphedKit (const juce::AudioProcessorValueTreeState& state, const KitSlots& kitSlots)
    : exchange (kitSlots.exchange())
{
    morphValue = state.getRawParameterValue (morphParameterID);

    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = state.getRawParameterValue (parameterTable[i].id);

    live = kit_values::defaults();
    slots.aside = live;
    blender.normalise (live, normalisedLive);
    normalisedAside = normalisedLive;
}

bool MorphedKit::beginBlock (int numSamples) noexcept
{
    if (const auto version = exchange.version(); version != slotsVersion)
    {
        if (exchange.tryLoad (slots))
        {
            slotsVersion = version;
            blender.normalise (slots.aside, normalisedAside);
        }
    }

    const auto target = morphValue != nullptr ? juce::jlimit (0.0f, 1.0f, morphValue->load() / 100.0f) : 0.0f;
    morphStart = started ? morphEnd : target;
    morphEnd = target;
    started = true;
    blockLength = juce::jmax (1, numSamples);
    paramsAt = -1.0f;

    if (! slots.secondKitUsed)
        return false;

    // Resting on the selected slot's end: the live parameters are the kit.
    const auto rest = slots.selected == KitSlots::slotA ? 0.0f : 1.0f;
    if (morphStart == rest && morphEnd == rest)
        return false;

    auto changed = false;

    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        const auto value = rawValues[i] != nullptr ? rawValues[i]->load() : live.values[i];
        changed = changed || value != live.values[i];
        live.values[i] = value;
    }

    if (changed)
        blender.normalise (live, normalisedLive);

    return true;
}

const KitParams& MorphedKit::at (int position) noexcept
{
    const auto t =
        morphStart + (morphEnd - morphStart) * ((float) juce::jlimit (0, blockLength, position) / (float) blockLength);

    if (t == paramsAt)
        return params;

    paramsAt = t;

    if (slots.selected == KitSlots::slotA)
        blender.blend (live, normalisedLive, slots.aside, normalisedAside, t, params);
    else
        blender.blend (slots.aside, normalisedAside, live, normalisedLive, t, params);

    return params;
}
