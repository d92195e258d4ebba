#include "PresetManager.h"

#include "AtomicFile.h"
#include "ParameterTree.h"
#include "PresetName.h"
#include "PresetScan.h"
#include "XmlReading.h"
#include "kit/ParameterTable.h"

PresetManager::PresetManager (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& s, const juce::String& name,
                              const juce::String& ext)
    : processor (p),
      state (s),
      productName (name),
      extension (ext)
{}

juce::File PresetManager::presetsFolder() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("Varnhollow")
                      .getChildFile (productName)
                      .getChildFile ("Presets");

    AtomicFile::createFolder (folder);
    return folder;
}

juce::File PresetManager::fileForName (const juce::String& name) const
{
    // Names come from typing and from host projects, so anything that could climb out of the
    // folder is refused outright rather than normalised.
    if (! PresetName::isAcceptable (name) || juce::File::isAbsolutePath (name) || name.startsWithChar ('\\'))
        return {};

    if (juce::StringArray::fromTokens (name, "/\\", "").contains (".."))
        return {};

    auto folder = presetsFolder();
    auto file = folder.getChildFile (name + extension);

    // A link to a folder may lead out of the presets folder; such names are refused too.
    if (! file.isAChildOf (folder) || ! PresetScan::staysInside (file.getParentDirectory(), folder))
        return {};

    return file;
}

bool PresetManager::savePreset (const juce::String& name)
{
    auto file = fileForName (name);

    if (file == juce::File())
        return false;

    if (! AtomicFile::createFolder (file.getParentDirectory()))
        return false;

    auto xml = ParameterTree::kitContent (state.copyState(), processor).createXml();

    if (xml == nullptr || ! AtomicFile::replaceWithXml (file, *xml))
        return false;

    currentName = name;
    return true;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    auto file = fileForName (name);

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    auto xml = XmlReading::parseFile (file);

    // Exact match: hasTagName() would also accept a root that differs only in case.
    if (xml == nullptr || xml->getTagName() != state.state.getType().toString())
        return false;

    const auto tree = ParameterTree::kitLoad (juce::ValueTree::fromXml (*xml), processor);
    record ("Load " + name.fromLastOccurrenceOf ("/", false, false),
            [this, &tree, &name]
            {
                state.replaceState (tree);
                currentName = name;
            });
    return true;
}

void PresetManager::record (const juce::String& stepName, const std::function<void()>& change)
{
    if (recordChange)
        recordChange (stepName, change);
    else
        change();
}

bool PresetManager::deletePreset (const juce::String& name)
{
    auto file = fileForName (name);

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    return file.deleteFile();
}

PresetScan::Result PresetManager::scanPresets() const { return PresetScan::findPresets (presetsFolder(), extension); }

juce::StringArray PresetManager::presetList() const { return scanPresets().names; }

juce::StringArray PresetManager::folderList() const
{
    juce::StringArray folders;

    for (const auto& name : presetList())
        if (name.containsChar ('/'))
            folders.addIfNotAlreadyThere (name.upToLastOccurrenceOf ("/", false, false));

    folders.sort (true);
    return folders;
}

void PresetManager::loadNext()
{
    auto list = presetList();

    if (list.isEmpty())
        return;

    auto i = list.indexOf (currentName);
    loadPreset (list[i < 0 ? 0 : (i + 1) % list.size()]);
}

void PresetManager::loadPrevious()
{
    auto list = presetList();

    if (list.isEmpty())
        return;

    auto i = list.indexOf (currentName);

    if (i <= 0)
        i = list.size();

    loadPreset (list[i - 1]);
}

void PresetManager::loadInit()
{
    record ("Init",
            [this]
            {
                // The kit's parameters only: like a preset load, Init leaves Morph where it is.
                for (auto* parameter : processor.getParameters())
                    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                        if (findParameterSpec (ranged->paramID) != nullptr)
                            ranged->setValueNotifyingHost (ranged->getDefaultValue());

                currentName = "Init";
            });
}

void PresetManager::installFactoryPresets (const std::vector<FactoryPreset>& presets, int version)
{
    // Built from the parameters' own defaults, so whatever the user has dialled in right now
    // never leaks into a factory file.
    auto defaults = ParameterTree::kitContent (state.copyState(), processor);

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            auto child = defaults.getChildWithProperty ("id", ranged->paramID);

            if (child.isValid())
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        }

    auto factoryFolder = presetsFolder().getChildFile ("Factory");
    AtomicFile::createFolder (factoryFolder);

    for (const auto& preset : presets)
    {
        auto file = factoryFolder.getChildFile (juce::String (preset.name) + extension);

        if (file.existsAsFile())
            if (auto existing = XmlReading::parseFile (file))
                if (existing->getIntAttribute ("factoryVersion", 0) >= version)
                    continue;

        auto tree = defaults.createCopy();

        for (const auto& value : preset.values)
        {
            auto child = tree.getChildWithProperty ("id", juce::String (value.paramID));

            if (child.isValid())
                child.setProperty ("value", value.value, nullptr);
        }

        tree.setProperty ("factoryVersion", version, nullptr);

        // Many instances may start at once (a host that runs each plug-in in its own process):
        // each may write the same file, and each rename leaves one complete copy.
        if (auto xml = tree.createXml())
            AtomicFile::replaceWithXml (file, *xml);
    }
}
