/*
 * Hands each caller the same function-local static list, which is empty.
 */
#include "FactoryPresets.h"

const std::vector<FactoryPreset>& factoryPresetList()
{
    static const std::vector<FactoryPreset> list;
    return list;
}
