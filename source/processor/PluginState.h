#pragma once

#include <juce_core/juce_core.h>

class KitProcessor;

/** Writes the plug-in state blob the host stores in its project. */
void writePluginState (KitProcessor& processor, juce::MemoryBlock& destData);

/** Restores a state blob from the host; anything that is not a state of this plug-in changes
    nothing. */
void readPluginState (KitProcessor& processor, const void* data, int sizeInBytes);
