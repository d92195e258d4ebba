#pragma once

#include "CommandLine.h"

class KitProcessor;

namespace render
{
    /** Applies --state, then --preset, then every --set to a processor; returns an error text
        naming the first problem (empty on success). */
    juce::String applyKitOptions (KitProcessor& processor, const Options& options);

    /** Loads a preset by the name the preset bar shows; only names that the preset list holds
        are accepted, so a name can never reach outside the presets folder. */
    juce::String loadPresetNamed (KitProcessor& processor, const juce::String& name);

    /** Applies every --set; returns an error text. */
    juce::String applySettings (KitProcessor& processor, const std::vector<juce::String>& settings);

    /** Reads a saved plug-in state (the host's binary blob or its plain XML). */
    juce::String loadStateFile (KitProcessor& processor, const juce::File& file);

    juce::StringArray presetNames (KitProcessor& processor);

    /** Switches every sound's and the reverb's own output on or off. */
    void setAllOwnOutputs (KitProcessor& processor, bool on);
} // namespace render
