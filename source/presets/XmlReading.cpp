#include "XmlReading.h"

#include "FileReading.h"

#include <cstring>
#include <vector>

namespace XmlReading
{
    namespace
    {
        // Strict UTF-8: the framework's own check lets overlong forms (C0 BA for ':') and
        // encoded surrogates through, which its parser then reads differently from its writer.
        bool isStrictUtf8 (const char* text, size_t length)
        {
            const auto* bytes = reinterpret_cast<const unsigned char*> (text);

            for (size_t i = 0; i < length;)
            {
                const auto lead = bytes[i];

                if (lead < 0x80)
                {
                    ++i;
                    continue;
                }

                size_t count = 0;
                unsigned char low = 0x80, high = 0xbf;

                if (lead >= 0xc2 && lead <= 0xdf)
                    count = 1;
                else if (lead >= 0xe0 && lead <= 0xef)
                {
                    count = 2;
                    low = lead == 0xe0 ? 0xa0 : 0x80;
                    high = lead == 0xed ? 0x9f : 0xbf;
                }
                else if (lead >= 0xf0 && lead <= 0xf4)
                {
                    count = 3;
                    low = lead == 0xf0 ? 0x90 : 0x80;
                    high = lead == 0xf4 ? 0x8f : 0xbf;
                }
                else
                    return false;

                if (i + count >= length)
                    return false; // cut short

                for (size_t k = 1; k <= count; ++k)
                {
                    const auto c = bytes[i + k];

                    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
                        return false;
                }

                i += count + 1;
            }

            return true;
        }

        bool isAcceptable (const char* text, size_t length)
        {
            if (! isStrictUtf8 (text, length))
                return false;

            int elements = 0;

            for (size_t i = 0; i + 1 < length; ++i)
            {
                if (text[i] != '<')
                    continue;

                const char next = text[i + 1];

                if (next == '?')
                {
                    // Inside an element, text after a processing instruction sends the parser
                    // round in a loop without consuming input. Only the prolog may have one.
                    if (elements > 0)
                        return false;
                }
                else if (next == '!')
                {
                    // Comments and CDATA are fine; anything else is a DTD declaration.
                    const auto rest = length - i;
                    const bool comment = rest >= 4 && std::strncmp (text + i, "<!--", 4) == 0;
                    const bool cdata = rest >= 9 && std::strncmp (text + i, "<![CDATA[", 9) == 0;

                    if (! comment && ! cdata)
                        return false;
                }
                else if (next != '/' && ++elements > maxElements)
                {
                    return false;
                }
            }

            return true;
        }

        // Duplicate attributes aren't well-formed XML, yet the parser keeps both and the value
        // tree made from them holds both, so which one counts changes between save and restore.
        bool hasCleanAttributes (const juce::XmlElement& root)
        {
            std::vector<const juce::XmlElement*> pending { &root };

            while (! pending.empty())
            {
                const auto* element = pending.back();
                pending.pop_back();

                const int count = element->getNumAttributes();

                if (count > maxAttributes)
                    return false;

                juce::StringArray names;

                for (int i = 0; i < count; ++i)
                {
                    // The value tree stores "base64:x" as property x.
                    auto name = element->getAttributeName (i);
                    names.add (name.startsWith ("base64:") ? name.substring (7) : name);
                }

                names.sort (false);

                for (int i = 1; i < names.size(); ++i)
                    if (names[i] == names[i - 1])
                        return false;

                for (const auto* child : element->getChildIterator())
                    pending.push_back (child);
            }

            return true;
        }
    } // namespace

    std::unique_ptr<juce::XmlElement> parseText (const void* data, size_t size)
    {
        if (data == nullptr || size == 0 || size > maxBytes)
            return {};

        auto* text = static_cast<const char*> (data);

        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
        {
            text += 3;
            size -= 3;
        }

        // The parser sees a NUL as the end of the text, so check only what it will read.
        const auto length = (size_t) (std::find (text, text + size, '\0') - text);

        if (length == 0 || ! isAcceptable (text, length))
            return {};

        auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) length));

        if (xml == nullptr || ! hasCleanAttributes (*xml))
            return {};

        return xml;
    }

    bool readRegularFile (const juce::File& file, size_t maxSize, juce::MemoryBlock& result)
    {
        return FileReading::read (file, maxSize, FileReading::Kinds::regularOnly, result) == FileReading::Status::ok;
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! readRegularFile (file, maxBytes, bytes))
            return {};

        return parseText (bytes.getData(), bytes.getSize());
    }

    std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
    {
        // The framework's layout: a magic number, the text length, then the text.
        constexpr juce::uint32 magic = 0x21324356;

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return {};

        return parseText (juce::addBytesToPointer (data, 8), (size_t) juce::jmin (sizeInBytes - 8, length));
    }
} // namespace XmlReading
