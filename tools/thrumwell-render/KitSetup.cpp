#include "KitSetup.h"

#include "ParameterText.h"
#include "processor/KitProcessor.h"

namespace render
{
    juce::StringArray presetNames (KitProcessor& processor) { return processor.presetManager.presetList(); }

    juce::String loadPresetNamed (KitProcessor& processor, const juce::String& name)
    {
        if (! presetNames (processor).contains (name))
            return "unknown preset '" + name + "' (see 'thrumwell-render presets')";

        if (! processor.presetManager.loadPreset (name))
            return "cannot load preset '" + name + "'";

        return {};
    }

    juce::String loadStateFile (KitProcessor& processor, const juce::File& file)
    {
        const auto path = file.getFullPathName();
        if (! file.existsAsFile())
            return "state file not found: " + path;

        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.isEmpty())
            return "state file is empty or unreadable: " + path;

        // A plain XML file is accepted too and wrapped the way a host stores it.
        if (auto xml = juce::parseXML (data.toString()))
        {
            data.reset();
            juce::AudioProcessor::copyXmlToBinary (*xml, data);
        }

        const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
        if (xml == nullptr || ! xml->hasTagName (processor.state.state.getType()))
            return "not a " + processor.getName() + " state: " + path;

        processor.setStateInformation (data.getData(), (int) data.getSize());
        return {};
    }

    juce::String applySettings (KitProcessor& processor, const std::vector<juce::String>& settings)
    {
        for (const auto& setting : settings)
        {
            const auto problem = applySetting (processor.state, setting);
            if (problem.isNotEmpty())
                return problem;
        }
        return {};
    }

    juce::String applyKitOptions (KitProcessor& processor, const Options& options)
    {
        if (options.stateFile != juce::File())
        {
            const auto problem = loadStateFile (processor, options.stateFile);
            if (problem.isNotEmpty())
                return problem;
        }

        if (options.preset.isNotEmpty())
        {
            const auto problem = loadPresetNamed (processor, options.preset);
            if (problem.isNotEmpty())
                return problem;
        }

        return applySettings (processor, options.settings);
    }

    void setAllOwnOutputs (KitProcessor& processor, bool on)
    {
        const auto& kit = processor.kit();
        juce::StringArray ids;
        for (const auto& pad : kit.pads)
            ids.add (pad.ownOutParamID);
        ids.add ("reverbOwnOut");

        for (const auto& id : ids)
            if (auto* parameter = processor.state.getParameter (id))
                parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }
} // namespace render
