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

    juce::File settingsFile (const juce::File& presetsFolder)
    {
        return presetsFolder.getParentDirectory().getChildFile ("EditorSettings.xml");
    }

    int load (const juce::File& file)
    {
        if (! file.existsAsFile())
            return defaultPercent;

        const auto xml = XmlReading::parseFile (file);
        if (xml == nullptr || ! xml->hasTagName (tagName))
            return defaultPercent;

        const auto text = xml->getStringAttribute (zoomAttribute).trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 3)
            return defaultPercent;

        const auto percent = text.getIntValue();
        return isStep (percent) ? percent : defaultPercent;
    }

    bool save (const juce::File& file, int percent)
    {
        if (! isStep (percent) || ! AtomicFile::createFolder (file.getParentDirectory()))
            return false;

        juce::XmlElement xml (tagName);
        xml.setAttribute (zoomAttribute, percent);
        return AtomicFile::replaceWithXml (file, xml);
    }
} // namespace EditorZoom
