#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Cleans a parameter tree read from a preset file or a host's state blob before it replaces
    the value-tree state. Called on the message thread by PresetManager and the state reader;
    it only edits the tree it is given. */
namespace ParameterTree
{
    /** Removes children whose "value" is not a finite number ("nan" parses as NaN and
        would pass straight through the parameter's range clamp), so those parameters count
        as missing and the state resets them to their defaults. */
    void removeNonFiniteValues (juce::ValueTree& stateTree);
} // namespace ParameterTree
