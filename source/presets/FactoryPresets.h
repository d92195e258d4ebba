#pragma once

#include <vector>

/** One parameter value of a compiled-in preset, in the parameter's own units (a choice
    parameter takes its zero-based index). */
struct ParamValue
{
    const char* paramID;
    float value;
};

/** A compiled-in preset: a name (also its file name) and the values that differ from the
    defaults. */
struct FactoryPreset
{
    const char* name;
    std::vector<ParamValue> values;
};

/** The factory set, built once on the first call. */
const std::vector<FactoryPreset>& factoryPresetList();
