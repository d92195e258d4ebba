// Feeds arbitrary bytes to the Standalone app's settings reader as the contents of its settings
// file, then does with what it accepted what JUCE's standalone window does (decode the plug-in
// state, parse the audio setup, read the window position), and checks that accepted settings
// save and load back unchanged.

#include "FuzzSupport.h"

#include "presets/SettingsFile.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File ("~/.config").getChildFile ("Thrumwell.settings");
    fuzz::writeBytes (file, data, size);

    juce::PropertySet values;
    const auto outcome = SettingsFile::load (file, values);

    if (outcome != SettingsFile::Outcome::loaded)
    {
        fuzz::require (values.getAllProperties().size() == 0, "a refused file left values behind");
        return 0;
    }

    juce::MemoryBlock state;
    // An empty state is skipped by the window, as it should be.
    if (values.getValue ("filterState").isNotEmpty())
    {
        fuzz::require (state.fromBase64Encoding (values.getValue ("filterState")), "the state doesn't decode");
        fuzz::require (state.getSize() <= (size_t) SettingsFile::maxStateBytes, "the state is larger than allowed");
    }

    juce::ignoreUnused (values.getXmlValue ("audioSetup"), values.getIntValue ("windowX"),
                        values.getBoolValue ("shouldMuteInput"));

    // A value that is XML is stored as an element and comes back in the framework's own
    // spelling of it (as with its PropertiesFile); from then on the file is stable.
    const auto saved = file.getSiblingFile ("Saved.settings");
    juce::PropertySet once, twice;
    fuzz::require (SettingsFile::save (saved, values), "accepted settings can't be saved");
    fuzz::require (SettingsFile::load (saved, once) == SettingsFile::Outcome::loaded, "saved settings are refused");
    fuzz::require (once.getAllProperties().size() == values.getAllProperties().size(), "saving lost values");
    fuzz::require (SettingsFile::save (saved, once), "settings read back can't be saved");
    fuzz::require (SettingsFile::load (saved, twice) == SettingsFile::Outcome::loaded, "saved settings are refused");
    for (const auto& key : once.getAllProperties().getAllKeys())
        fuzz::require (twice.getValue (key) == once.getValue (key), "saved settings load back differently: " + key
                                                                        + " = [" + once.getValue (key) + "] then ["
                                                                        + twice.getValue (key) + "]");
    fuzz::require (twice.getAllProperties().size() == once.getAllProperties().size(), "saving again lost values");
    return 0;
}
