#include "PluginState.h"

#include "KitProcessor.h"

void writePluginState (KitProcessor& processor, juce::MemoryBlock& destData)
{
    if (auto xml = processor.state.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void readPluginState (KitProcessor& processor, const void* data, int sizeInBytes)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (processor.state.state.getType()))
            processor.state.replaceState (juce::ValueTree::fromXml (*xml));
}
