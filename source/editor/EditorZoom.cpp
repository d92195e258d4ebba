/*
 * Works out which zoom steps suit a window and keeps the chosen one in a small XML file. The size
 * functions all build on scaledSize(), and load() and save() both check against the same list of
 * steps.
 */
#include "EditorZoom.h"

#include "presets/AtomicFile.h"
#include "presets/XmlReading.h"

namespace EditorZoom
{
    namespace
    {
        constexpr auto tagName = "EDITOR";
        constexpr auto zoomAttribute = "zoom";
    } // namespace

    bool isStep (int percent) noexcept
    {
        for (auto step : steps)
            if (step == percent)
                return true;

        return false;
    }

    juce::Point<int> scaledSize (juce::Point<int> logicalSize, int percent) noexcept
    {
        // Divides by 100.0 to round rather than truncate: 333 at 75 % is 249.75 and becomes 250.
        return { juce::roundToInt (logicalSize.x * percent / 100.0),
                 juce::roundToInt (logicalSize.y * percent / 100.0) };
    }

    bool fits (juce::Point<int> logicalSize, int percent, float hostScale, juce::Rectangle<int> usableArea) noexcept
    {
        // A host scale of zero or less counts as 1. The allowance for the host's frame is added
        // after scaling, so it does not grow with the zoom.
        const auto size = scaledSize (logicalSize, percent).toFloat() * (hostScale > 0.0f ? hostScale : 1.0f);
        return size.x + (float) hostFrameWidth <= (float) usableArea.getWidth()
               && size.y + (float) hostFrameHeight <= (float) usableArea.getHeight();
    }

    std::vector<int> fittingSteps (juce::Point<int> logicalSize, float hostScale, juce::Rectangle<int> usableArea)
    {
        std::vector<int> result;
        for (auto step : steps)
            if (fits (logicalSize, step, hostScale, usableArea))
                result.push_back (step);

        // Callers can rely on at least one entry, even when no step fits.
        if (result.empty())
            result.push_back (steps.front());

        return result;
    }

    int largestFitting (int wanted, juce::Point<int> logicalSize, float hostScale, juce::Rectangle<int> usableArea)
    {
        auto best = steps.front();
        // The last match wins, so this relies on the steps being listed in rising order.
        for (auto step : fittingSteps (logicalSize, hostScale, usableArea))
            if (step <= wanted)
                best = step;

        return best;
    }

    int largestWithin (int wanted, juce::Point<int> logicalSize, juce::Point<int> size) noexcept
    {
        auto best = steps.front();
        for (auto step : steps)
        {
            // Compares with a given window size, so neither host scale nor frame allowance enters
            // here.
            const auto scaled = scaledSize (logicalSize, step);
            if (step <= wanted && scaled.x <= size.x && scaled.y <= size.y)
                best = step;
        }

        return best;
    }

    juce::File settingsFile (const juce::File& presetsFolder)
    {
        return presetsFolder.getParentDirectory().getChildFile ("EditorSettings.xml");
    }

    int load (const juce::File& file)
    {
        if (! file.existsAsFile())
            return defaultPercent;

        const auto xml = XmlReading::parseFile (file);
        // The exact tag, as every other file of the product is read (hasTagName ignores case).
        if (xml == nullptr || xml->getTagName() != tagName)
            return defaultPercent;

        const auto text = xml->getStringAttribute (zoomAttribute).trim();
        // Refuses text such as "-50", "75.5" or "1000" before conversion, so the number cannot
        // overflow.
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 3)
            return defaultPercent;

        const auto percent = text.getIntValue();
        return isStep (percent) ? percent : defaultPercent;
    }

    bool save (const juce::File& file, int percent)
    {
        // Refuses a percentage that load() would not accept as a step, before touching the disk.
        if (! isStep (percent) || ! AtomicFile::createFolder (file.getParentDirectory()))
            return false;

        juce::XmlElement xml (tagName);
        xml.setAttribute (zoomAttribute, percent);
        return AtomicFile::replaceWithXml (file, xml);
    }
} // namespace EditorZoom
