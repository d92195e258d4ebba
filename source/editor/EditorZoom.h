#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <vector>

/** The window zoom a user picks, remembered for new windows in a small per-user settings file,
    and which zoom steps fit a display. The zoom makes the window itself larger (its size is
    what the editor asks the host for) and scales the whole layout uniformly inside it; the
    layout keeps its logical sizes. Message thread only. */
namespace EditorZoom
{
    /** The zoom steps there are, in percent. */
    inline constexpr std::array<int, 5> steps { 75, 100, 125, 150, 200 };

    inline constexpr int defaultPercent = 100;

    /** What a host's window adds around the plug-in's view (title bar, the host's plug-in
        toolbar, borders), in logical pixels: a zoom fits a display only with room for it. */
    inline constexpr int hostFrameWidth = 20;
    inline constexpr int hostFrameHeight = 80;

    /** True for one of the steps. */
    bool isStep (int percent) noexcept;

    /** The window's size at a zoom: the logical size scaled and rounded. */
    juce::Point<int> scaledSize (juce::Point<int> logicalSize, int percent) noexcept;

    /** Whether the window at this zoom, times the host's own scale and with the host's frame
        around it, fits the display's usable area. */
    bool fits (juce::Point<int> logicalSize, int percent, float hostScale, juce::Rectangle<int> usableArea) noexcept;

    /** The steps that fit the area, smallest first; the smallest step when none does. */
    std::vector<int> fittingSteps (juce::Point<int> logicalSize, float hostScale, juce::Rectangle<int> usableArea);

    /** The largest step up to `wanted` that fits the area; the smallest step when none does. */
    int largestFitting (int wanted, juce::Point<int> logicalSize, float hostScale, juce::Rectangle<int> usableArea);

    /** The largest step up to `wanted` whose window is no larger than `size` (what a host gave
        the window); the smallest step when none is. */
    int largestWithin (int wanted, juce::Point<int> logicalSize, juce::Point<int> size) noexcept;

    /** The settings file beside the presets folder: Varnhollow/<product>/EditorSettings.xml. */
    juce::File settingsFile (const juce::File& presetsFolder);

    /** The remembered zoom; 100 when the file is missing, unreadable, corrupt or names a zoom
        that isn't a step. */
    int load (const juce::File& file);

    /** Remembers a zoom (one of the steps). Writes through a temporary file, so a failed write
        leaves the previous settings in place; false when nothing was written. */
    bool save (const juce::File& file, int percent);
} // namespace EditorZoom
