#include "presets/XmlReading.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    std::unique_ptr<juce::XmlElement> parse (const std::string& text)
    {
        return XmlReading::parseText (text.data(), text.size());
    }

    struct XmlCase
    {
        const char* label;
        std::string text;
        bool accepted;
    };

    class XmlReadingCases : public ::testing::TestWithParam<XmlCase>
    {};

    TEST_P (XmlReadingCases, AcceptsOnlyCheckedText)
    {
        auto xml = parse (GetParam().text);
        EXPECT_EQ (xml != nullptr, GetParam().accepted);
    }

    std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    }

    std::string withAttributes (int count)
    {
        std::string text = "<A";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";
        return text + "/>";
    }

    INSTANTIATE_TEST_SUITE_P (
        XmlReading, XmlReadingCases,
        ::testing::Values (
            XmlCase { "Plain", "<NOTES keysPad=\"1\"><NOTE note=\"3\"/></NOTES>", true },
            XmlCase { "WithDeclarationAndComment", "<?xml version=\"1.0\"?>\n<!-- hi --><A><![CDATA[x<y]]></A>", true },
            XmlCase { "ByteOrderMark", "\xEF\xBB\xBF<A b=\"\xC3\xA9\"/>", true },
            XmlCase { "TextAfterANulIsIgnored", std::string ("<A/>\0\xFF\xFF", 7), true },
            XmlCase { "DeepButBounded", nested (XmlReading::maxElements), true },
            XmlCase { "StrayLeadByteAtTheEnd", "<A b=\"x\"/>\xF0", false },
            XmlCase { "LeadByteBeforeTheQuote", "<A b=\"\xE2\"/>", false },
            XmlCase { "LoneContinuationByte", "<A>\x80</A>", false },
            XmlCase { "FiveByteLead", "<A>\xF8\x88\x80\x80\x80</A>", false },
            XmlCase { "OverlongColonInATagName", "<A><\xC0\xBA\x42/></A>", false },
            XmlCase { "OverlongThreeBytes", "<A>\xE0\x80\xAF</A>", false },
            XmlCase { "EncodedSurrogate", "<A>\xED\xA0\x80</A>", false },
            XmlCase { "AboveTheLastCodePoint", "<A>\xF4\x90\x80\x80</A>", false },
            XmlCase { "EveryLengthOfRealCharacters", "<A b=\"\xC3\xA9\xE9\xBC\x93\xF0\x9F\xA5\x81\xEF\xBF\xBD\"/>",
                      true },
            XmlCase { "ProcessingInstructionsInTheProlog", "<?xml version=\"1.0\"?><?style x?>\n<A>t</A>", true },
            XmlCase { "ProcessingInstructionInsideAnElement", "<A><?pi x?>text</A>", false },
            XmlCase { "RepeatedAttribute", "<A><PARAM id=\"x\" value=\"1\" value=\"10\"/></A>", false },
            XmlCase { "RepeatedThroughBase64", "<A value=\"1\" base64:value=\"MTA=\"/>", false },
            XmlCase { "SameAttributeOnDifferentElements", "<A v=\"1\"><B v=\"2\"/><B v=\"3\"/></A>", true },
            XmlCase { "Doctype", "<!DOCTYPE A [<!ENTITY e \"&e;\">]><A>&e;</A>", false },
            XmlCase { "TooManyElements", nested (XmlReading::maxElements + 1), false },
            XmlCase { "ManyAttributesButBounded", withAttributes (XmlReading::maxAttributes), true },
            XmlCase { "TooManyAttributes", withAttributes (XmlReading::maxAttributes + 1), false },
            XmlCase { "Empty", "", false }, XmlCase { "NotXml", "kickTune=50", false }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST (XmlReading, ReadsTheFrameworksStateBlob)
    {
        juce::XmlElement element ("Thrumwell");
        element.setAttribute ("presetName", juce::String::fromUTF8 ("Caf\xC3\xA9"));
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (element, block);

        auto xml = XmlReading::parseStateBlob (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Thrumwell");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), juce::String::fromUTF8 ("Caf\xC3\xA9"));
    }

    TEST (XmlReading, RefusesBlobsWithBadHeadersOrText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Thrumwell"), block);

        auto corrupt = [&block] (size_t offset, juce::uint8 value)
        {
            juce::MemoryBlock copy (block);
            static_cast<juce::uint8*> (copy.getData())[offset] = value;
            return XmlReading::parseStateBlob (copy.getData(), (int) copy.getSize());
        };

        EXPECT_EQ (corrupt (0, 0x00), nullptr) << "magic";
        EXPECT_EQ (XmlReading::parseStateBlob (block.getData(), 8), nullptr) << "header only";
        EXPECT_EQ (corrupt (10, 0xF0), nullptr) << "invalid UTF-8 inside the text";
        EXPECT_EQ (XmlReading::parseStateBlob (nullptr, 100), nullptr);
        EXPECT_NE (XmlReading::parseStateBlob (block.getData(), (int) block.getSize()), nullptr);
    }
} // namespace
