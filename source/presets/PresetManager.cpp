#include "PresetManager.h"

PresetManager::PresetManager (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& s,
                              const juce::String& name, const juce::String& ext)
    : processor (p), state (s), productName (name), extension (ext)
{
}

void PresetManager::installFactoryPresets (const std::vector<FactoryPreset>&, int) {}

juce::File PresetManager::presetsFolder() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("Varnhollow")
                      .getChildFile (productName)
                      .getChildFile ("Presets");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}
