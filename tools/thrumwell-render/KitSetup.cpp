#include "KitSetup.h"

#include "ParameterText.h"
#include "processor/KitProcessor.h"

namespace render
{
    namespace
    {
        // The preset store's list and load calls, with a stand-in for builds whose
        // PresetManager does not offer them yet (same names, same rules).
        template <typename Manager>
        auto listPresets (Manager& manager, int) -> decltype (manager.presetList())
        {
            return manager.presetList();
        }

        template <typename Manager>
        juce::StringArray listPresets (Manager& manager, long)
        {
            const auto folder = manager.presetsFolder();
            const auto pattern = "*" + kitDefinition().presetExtension;
            juce::StringArray names;
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, pattern, juce::File::FollowSymlinks::yes))
            {
                const auto parent = file.getParentDirectory().getRelativePathFrom (folder).replaceCharacter ('\\', '/');
                const auto stem = file.getFileNameWithoutExtension();
                names.add (parent.isEmpty() || parent == "." ? stem : parent + "/" + stem);
            }
            names.sort (true);
            return names;
        }

        template <typename Manager>
        auto loadPreset (KitProcessor&, Manager& manager, const juce::String& name, int)
            -> decltype (manager.loadPreset (name))
        {
            return manager.loadPreset (name);
        }

        template <typename Manager>
        bool loadPreset (KitProcessor& processor, Manager& manager, const juce::String& name, long)
        {
            const auto file = manager.presetsFolder().getChildFile (name + kitDefinition().presetExtension);
            const auto xml = juce::parseXML (file);
            if (xml == nullptr || ! xml->hasTagName (processor.state.state.getType()))
                return false;

            processor.state.replaceState (juce::ValueTree::fromXml (*xml));
            manager.currentName = name;
            return true;
        }
    } // namespace

    juce::StringArray presetNames (KitProcessor& processor)
    {
        return listPresets (processor.presetManager, 0);
    }

    juce::String loadPresetNamed (KitProcessor& processor, const juce::String& name)
    {
        if (! presetNames (processor).contains (name))
            return "unknown preset '" + name + "' (see 'thrumwell-render presets')";

        if (! loadPreset (processor, processor.presetManager, name, 0))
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
