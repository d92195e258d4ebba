#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** The window zoom a user picks, remembered for new windows in a small per-user settings file.
    The zoom scales the whole editor uniformly on top of whatever scale the host asks for; the
    layout keeps its logical sizes. Message thread only. */
namespace EditorZoom
{
    /** The zoom steps offered, in percent. */
    inline constexpr std::array<int, 5> steps { 75, 100, 125, 150, 200 };

    inline constexpr int defaultPercent = 100;

    /** True for one of the offered steps. */
    bool isStep (int percent) noexcept;

    /** The settings file beside the presets folder: Varnhollow/<product>/EditorSettings.xml. */
    juce::File settingsFile (const juce::File& presetsFolder);

    /** The remembered zoom; 100 when the file is missing, unreadable, corrupt or names a zoom
        that isn't offered. */
    int load (const juce::File& file);

    /** Remembers a zoom (one of the steps). Writes through a temporary file, so a failed write
        leaves the previous settings in place; false when nothing was written. */
    bool save (const juce::File& file, int percent);
} // namespace EditorZoom
