#include "SettingsFile.h"

#include "AtomicFile.h"
#include "XmlReading.h"

#include <cstdio>

#include <sys/stat.h>

namespace SettingsFile
{
    namespace
    {
        // The framework's PropertiesFile layout.
        constexpr auto fileTag = "PROPERTIES";
        constexpr auto valueTag = "VALUE";
        constexpr auto nameAttribute = "name";
        constexpr auto valueAttribute = "val";

        // The digits of the framework's own base-64 form (MemoryBlock::toBase64Encoding).
        constexpr auto base64Digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

        bool somethingIsThere (const juce::File& file)
        {
            struct stat info;
            return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
        }

        bool isPlainName (const juce::String& name)
        {
            return name.isNotEmpty()
                   && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:");
        }

        // What an element inside a value (the audio setup) may hold: plain ASCII names, which
        // come back spelt the same after a save, and no text followed by an element at any
        // depth. The framework's single-line writer, which turns the element into the value's
        // text, writes out a null line ending (strlen of null) after such text.
        bool isPlainValueElement (const juce::XmlElement& element)
        {
            if (! isPlainName (element.getTagName()))
                return false;

            for (int i = 0; i < element.getNumAttributes(); ++i)
                if (! isPlainName (element.getAttributeName (i)))
                    return false;

            bool sawText = false;

            for (const auto* child : element.getChildIterator())
            {
                if (child->isTextElement())
                    sawText = true;
                else if (sawText || ! isPlainValueElement (*child))
                    return false;
            }

            return true;
        }

        bool readInto (const juce::XmlElement& root, juce::StringPairArray& properties)
        {
            if (root.getTagName() != fileTag)
                return false;

            for (const auto* element : root.getChildIterator())
            {
                // One value per element, and at most one element inside it (the audio setup).
                if (element->getTagName() != valueTag || element->getNumChildElements() > 1)
                    return false;

                const auto name = element->getStringAttribute (nameAttribute);

                if (name.isEmpty())
                    continue;

                const auto* child = element->getFirstChildElement();

                if (child != nullptr && ! isPlainValueElement (*child))
                    return false;

                properties.set (name, child != nullptr ? child->toString (
                                          juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                       : element->getStringAttribute (valueAttribute));
            }

            // The only value the framework decodes without checking it.
            const auto state = properties.getValue ("filterState", {});
            return state.isEmpty() || isSafeBase64Block (state);
        }
    } // namespace

    bool isSafeBase64Block (const juce::String& text)
    {
        const auto dot = text.indexOfChar ('.');
        const auto size = text.substring (0, dot);

        if (dot <= 0 || dot > 8 || ! size.containsOnly ("0123456789"))
            return false;

        const auto bytes = size.getLargeIntValue();
        const auto digits = text.substring (dot + 1);

        return bytes <= maxStateBytes && digits.length() == (int) ((bytes * 8 + 5) / 6)
               && digits.containsOnly (base64Digits);
    }

    Outcome load (const juce::File& file, juce::PropertySet& values)
    {
        auto& properties = values.getAllProperties();
        properties.clear();

        if (! somethingIsThere (file))
            return Outcome::missing;

        const auto xml = XmlReading::parseFile (file);

        if (xml == nullptr || ! readInto (*xml, properties))
        {
            properties.clear();
            return Outcome::damaged;
        }

        return Outcome::loaded;
    }

    bool save (const juce::File& file, juce::PropertySet& values)
    {
        juce::XmlElement root (fileTag);
        const auto& properties = values.getAllProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            auto* element = root.createNewChildElement (valueTag);
            const auto value = properties.getAllValues()[i];
            element->setAttribute (nameAttribute, properties.getAllKeys()[i]);

            // As the framework stores it: a value that is XML (the audio setup) as an element.
            auto child = value.startsWithChar ('<')
                             ? XmlReading::parseText (value.toRawUTF8(), value.getNumBytesAsUTF8())
                             : nullptr;

            if (child != nullptr)
                element->addChildElement (child.release());
            else
                element->setAttribute (valueAttribute, value);
        }

        return AtomicFile::replaceWithXml (file, root);
    }

    juce::File setAside (const juce::File& file)
    {
        for (int n = 1; n < 100; ++n)
        {
            const auto target = file.getSiblingFile (file.getFileName() + ".damaged"
                                                     + (n == 1 ? juce::String() : "-" + juce::String (n)));

            if (somethingIsThere (target))
                continue;

            if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
                return target;

            break;
        }

        return {};
    }
} // namespace SettingsFile
