#include "KitPortDocs.h"
#include "Lv2Turtle.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: thrumwell-lv2-turtle BUNDLE/LIBRARY.so\n"
                     "Writes manifest.ttl, dsp.ttl and ui.ttl beside the built LV2 library.\n";
        return 2;
    }

    // The editor is created once to learn whether it is resizable.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The processor as the LV2 wrapper creates it, from the factory every format calls.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    Lv2Turtle::PluginInfo info;
    info.uri = JucePlugin_LV2URI;
    info.name = JucePlugin_Name;
    info.description = JucePlugin_Desc;
    info.version = JucePlugin_VersionString;
    info.maker = JucePlugin_Manufacturer;
    info.homepage = JucePlugin_ManufacturerWebsite;
    info.email = JucePlugin_ManufacturerEmail;
    info.license = "http://opensource.org/licenses/GPL-3.0"; // LICENSE, as JUCE's open-source terms require
    info.isInstrument = JucePlugin_IsSynth != 0;
    info.shortDescription = "Drum synthesizer: five sounds synthesized on every hit, no samples";
    info.projectUri = juce::String (JucePlugin_LV2URI) + "#project";
    info.describe = KitPortDocs::make (*processor);

    const auto library = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    info.binaryName = library.getFileName();

    const auto error = library.existsAsFile() ? Lv2Turtle::writeBundle (*processor, info, library.getParentDirectory())
                                              : "no library at " + library.getFullPathName();
    if (error.isNotEmpty())
    {
        std::cerr << "thrumwell-lv2-turtle: " << error << "\n";
        return 1;
    }
    return 0;
}
