#pragma once

#include "FactoryPresets.h"
#include "PresetScan.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset store: complete parameter sets as XML files below the user's presets folder, the
    factory set installed into its "Factory" sub-folder, and the name of the current preset.
    Owned by the processor and used on the message thread only; never touches a file outside
    the presets folder and never throws. */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                   const juce::String& productName, const juce::String& extension);

    /** userApplicationData/Varnhollow/<product>/Presets, created when missing. */
    juce::File presetsFolder() const;

    /** Writes the current state under name (a "/" addresses a sub-folder). Returns false, and
        leaves currentName and any existing file alone, when the name is empty, points outside
        the presets folder or the file can't be written. */
    bool savePreset (const juce::String& name);

    /** Reads a preset into the state. False, with nothing changed, when the file is missing,
        unreadable, of another kind or outside the presets folder. */
    bool loadPreset (const juce::String& name);

    /** Deletes a preset file; currentName is kept even when it names the deleted preset. */
    bool deletePreset (const juce::String& name);

    /** Every preset below the folder, as relative names with "/", sorted ignoring case. Links
        to folders outside the presets folder are not followed; the walk is bounded (PresetScan). */
    juce::StringArray presetList() const;

    /** presetList() and whether the walk saw everything (false when it hit its limits). */
    PresetScan::Result scanPresets() const;

    /** The distinct folder parts of presetList(), sorted ignoring case. */
    juce::StringArray folderList() const;

    void loadNext();
    void loadPrevious();

    /** Every parameter back to its default through the host, and currentName "Init". */
    void loadInit();

    /** Writes each factory preset whose file is missing, unreadable or older than version. */
    void installFactoryPresets (const std::vector<FactoryPreset>& presets, int version);

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    juce::String productName, extension;

public:
    /** Relative name of the current preset without extension ("Factory/Jungle"), or "Init". */
    juce::String currentName { "Init" };

    /** Runs each load and Init as one named step of the owner's undo history; without it the
        change simply runs. */
    std::function<void (const juce::String& stepName, const std::function<void()>& change)> recordChange;

private:
    void record (const juce::String& stepName, const std::function<void()>& change);

    /** The file for a preset name, or juce::File() when the name would leave the folder. */
    juce::File fileForName (const juce::String& name) const;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
