#pragma once

#include <juce_core/juce_core.h>

/** The walk that finds the preset files below the presets folder. It runs on the host's window
    thread (the preset menu, previous and next), so it must end quickly whatever the folder
    holds: links to folders are followed only when they lead back inside the folder (a link to
    "/" is skipped), the walk stops after maxDepth levels and maxEntries directory entries, and
    only regular files (or links to them) count, never FIFOs or devices. */
namespace PresetScan
{
    constexpr int maxDepth = 16;
    constexpr int maxEntries = 20000;

    struct Result
    {
        /** Relative names without the extension, "/" between folders, sorted ignoring case. */
        juce::StringArray names;

        /** False when the walk hit one of its limits, so names may miss some presets. */
        bool complete = true;
    };

    Result findPresets (const juce::File& folder, const juce::String& extension, int depthLimit = maxDepth,
                        int entryLimit = maxEntries);

    /** True when file, with every link on its way resolved as far as the path exists, stays
        inside folder (or is folder). */
    bool staysInside (const juce::File& file, const juce::File& folder);
} // namespace PresetScan
