#pragma once

#include <juce_core/juce_core.h>

/** The Standalone app's settings file (~/.config/Thrumwell.settings: the audio device, the
    window position and the plug-in's state), in the framework's PropertiesFile XML layout so
    that files written before keep working. It is read through XmlReading and checked for shape
    before any value reaches the framework (a damaged "filterState" length aborts the app inside
    MemoryBlock::fromBase64Encoding), and written through AtomicFile. Message thread. */
namespace SettingsFile
{
    /** Largest plug-in state accepted in "filterState", in bytes. */
    constexpr int maxStateBytes = 1 << 20;

    enum class Outcome
    {
        missing, // nothing there: start with defaults
        loaded, // read into the set
        damaged // something there that can't be trusted; the set is left empty
    };

    /** Reads the file into values (cleared first). */
    Outcome load (const juce::File& file, juce::PropertySet& values);

    /** Writes every value, in the layout load() reads; false when the file can't be written. */
    bool save (const juce::File& file, juce::PropertySet& values);

    /** Renames a damaged file out of the way, to "<name>.damaged" (or "<name>.damaged-2", ...),
        and returns where it went; an invalid juce::File when it couldn't be moved. */
    juce::File setAside (const juce::File& file);

    /** True for a value the framework's MemoryBlock::fromBase64Encoding can decode safely:
        "<size>.<digits>" with 0 <= size <= maxStateBytes and exactly the digits that size needs. */
    bool isSafeBase64Block (const juce::String& text);
} // namespace SettingsFile
