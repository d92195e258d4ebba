#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset store: preset files under the user's application-data folder. Message thread only. */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                   const juce::String& productName, const juce::String& extension);

    /** The user's presets folder, created if it is missing. */
    juce::File presetsFolder() const;

    void installFactoryPresets (const std::vector<FactoryPreset>& presets, int version);

    juce::String currentName { "Init" };

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    juce::String productName, extension;
};
