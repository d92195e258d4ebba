#include "processor/ParameterSnapshot.h"

ParameterSnapshot::ParameterSnapshot (juce::AudioProcessorValueTreeState& state)
    : tree (state)
{
    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        rawValues[i] = state.getRawParameterValue (parameterTable[i].id);
        if (rawValues[i] != nullptr)
            state.addParameterListener (parameterTable[i].id, this);
    }
}

ParameterSnapshot::~ParameterSnapshot()
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] != nullptr)
            tree.removeParameterListener (parameterTable[i].id, this);
}

// The tree calls its listeners after storing the raw value, so a refresh that sees the new
// count reads the new value too.
void ParameterSnapshot::parameterChanged (const juce::String&, float) { changes.fetch_add (1); }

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

bool ParameterSnapshot::refresh (KitParams& params) noexcept
{
    // A change that lands while fill() runs bumps the count again, so the next block fills once more.
    const auto now = changes.load();
    if (now == seenChanges)
        return false;

    seenChanges = now;
    fill (params);
    return true;
}
