#pragma once

#include <juce_core/juce_core.h>

class KitProcessor;

/*  The host's state blob: the parameter tree plus "presetName", the NOTES child, once slot B
    has been used the KITSLOTS child (the selected slot and the kit set aside), and the
    SEQUENCER child (the patterns and the play mode), as XML in the framework's binary wrapper.
    KitProcessor's get/setStateInformation call these on the host's thread (normally the
    message thread); never called from block processing. */

/** Writes the current parameters, preset name, note map, slots and patterns into destData (left
    unchanged if the tree can't be turned into XML). */
void writePluginState (KitProcessor& processor, juce::MemoryBlock& destData);

/** Restores a blob written by writePluginState. Anything that isn't our XML is ignored; a
    state without a NOTES child keeps the current note map, one without "presetName" is "Init",
    one without KITSLOTS has slot A selected and B unused, one without SEQUENCER keeps the
    current patterns and play mode. */
void readPluginState (KitProcessor& processor, const void* data, int sizeInBytes);
