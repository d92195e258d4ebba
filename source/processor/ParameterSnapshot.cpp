#include "processor/ParameterSnapshot.h"

ParameterSnapshot::ParameterSnapshot (const juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = state.getRawParameterValue (parameterTable[i].id);
}

void ParameterSnapshot::fill (KitParams& params) const noexcept
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        if (const auto* raw = rawValues[i])
            parameterTable[i].field.apply (params, raw->load());
}

KitParams ParameterSnapshot::read() const noexcept
{
    KitParams params;
    fill (params);
    return params;
}
