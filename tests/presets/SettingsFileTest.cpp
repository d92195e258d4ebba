#include "presets/SettingsFile.h"

#include "support/TestEnvironment.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    class SettingsFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            thrumwell_test::clearTemporaryHome();
            file = thrumwell_test::temporaryHome().getChildFile (".config/Thrumwell.settings");
        }

        // What the Standalone window keeps: a state blob, an XML audio setup, plain values.
        static void fill (juce::PropertySet& values)
        {
            juce::MemoryBlock state;
            for (int i = 0; i < 700; ++i)
                state.append (&i, 1);

            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "ALSA");
            setup.setAttribute ("audioOutputDeviceName", "Built-in Audio & \"More\"");

            values.setValue ("filterState", state.toBase64Encoding());
            values.setValue ("audioSetup", &setup);
            values.setValue ("windowX", 120);
            values.setValue ("lastStateFile", juce::String::fromUTF8 ("/home/u/St\xc3\xa4te <1>.xml"));
        }

        juce::File file;
    };

    TEST_F (SettingsFileTest, RoundTripsAndReadsAndWritesTheFrameworksOwnLayout)
    {
        juce::PropertySet ours;
        fill (ours);
        ASSERT_TRUE (SettingsFile::save (file, ours));

        // The framework's PropertiesFile reads what we wrote ...
        juce::PropertiesFile::Options options;
        options.applicationName = "Thrumwell";
        options.filenameSuffix = ".settings";
        options.folderName = file.getParentDirectory().getFullPathName();
        {
            juce::PropertiesFile theirs (options);
            EXPECT_EQ (theirs.getAllProperties(), ours.getAllProperties());
            theirs.setValue ("windowY", 77);
        } // ... and writes a file of its own, which we read the same

        juce::PropertySet loaded;
        ASSERT_EQ (SettingsFile::load (file, loaded), SettingsFile::Outcome::loaded);
        ours.setValue ("windowY", 77);
        EXPECT_EQ (loaded.getAllProperties(), ours.getAllProperties());
        EXPECT_EQ (loaded.getXmlValue ("audioSetup")->getStringAttribute ("audioOutputDeviceName"),
                   "Built-in Audio & \"More\"");

        juce::MemoryBlock state;
        EXPECT_TRUE (state.fromBase64Encoding (loaded.getValue ("filterState")));
        EXPECT_EQ (state.getSize(), 700u);
    }

    TEST_F (SettingsFileTest, NothingThereIsMissingNotDamaged)
    {
        juce::PropertySet values;
        values.setValue ("stale", 1);
        EXPECT_EQ (SettingsFile::load (file, values), SettingsFile::Outcome::missing);
        EXPECT_EQ (values.getAllProperties().size(), 0);
    }

    struct Damage
    {
        const char* label;
        std::string text;
    };

    class DamagedSettings : public SettingsFileTest, public ::testing::WithParamInterface<Damage>
    {};

    TEST_P (DamagedSettings, AreRefusedWithNothingLoadedAndCanBeSetAside)
    {
        ASSERT_TRUE (file.replaceWithData (GetParam().text.data(), GetParam().text.size()));

        juce::PropertySet values;
        EXPECT_EQ (SettingsFile::load (file, values), SettingsFile::Outcome::damaged);
        EXPECT_EQ (values.getAllProperties().size(), 0);

        const auto aside = SettingsFile::setAside (file);
        EXPECT_EQ (aside, file.getSiblingFile ("Thrumwell.settings.damaged"));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (aside.getSize(), (juce::int64) GetParam().text.size());
    }

    std::string nested (int depth)
    {
        std::string text = "<PROPERTIES>";
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text + "</PROPERTIES>";
    }

    std::string withState (const std::string& state)
    {
        return "<PROPERTIES><VALUE name=\"filterState\" val=\"" + state + "\"/></PROPERTIES>";
    }

    INSTANTIATE_TEST_SUITE_P (
        SettingsFile, DamagedSettings,
        ::testing::Values (
            Damage { "NegativeStateLength", withState ("-1.AAAA") },
            Damage { "HugeStateLength", withState ("2000000000.AAAA") },
            Damage { "StateLengthWithoutDigits", withState ("12.") },
            Damage { "StateWithForeignDigits", withState ("3.AB=D") }, Damage { "StateWithoutDot", withState ("AAAA") },
            Damage { "DeepNesting", nested (300000) },
            Damage { "InstructionAfterAnElement", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><?x y?>t</PROPERTIES>" },
            Damage { "OtherRoot", "<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>" },
            Damage { "OtherChild", "<PROPERTIES><ITEM name=\"a\" val=\"1\"/></PROPERTIES>" },
            Damage { "TwoElementsInAValue", "<PROPERTIES><VALUE name=\"a\"><x/><y/></VALUE></PROPERTIES>" },
            // The framework's single-line writer would follow the text with a null string.
            Damage {
                "TextBeforeAnElementInAValue",
                "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>t<MIDIINPUT/></DEVICESETUP></VALUE></PROPERTIES>" },
            Damage { "NotXml", std::string ("\x00\x01\x02\xff binary", 11) },
            Damage { "Truncated", "<PROPERTIES><VALUE name=\"a\" val=" },
            Damage { "TooBig", "<PROPERTIES>" + std::string (2 << 20, ' ') + "</PROPERTIES>" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST_F (SettingsFileTest, NonFilesAreDamagedAndSetAsideUnderAFreeName)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
        ASSERT_TRUE (file.getSiblingFile ("Thrumwell.settings.damaged").replaceWithText ("an older one"));

        juce::PropertySet values;
        EXPECT_EQ (SettingsFile::load (file, values), SettingsFile::Outcome::damaged);
        EXPECT_EQ (SettingsFile::setAside (file), file.getSiblingFile ("Thrumwell.settings.damaged-2"));
        EXPECT_EQ (file.getSiblingFile ("Thrumwell.settings.damaged").loadFileAsString(), "an older one");

        ASSERT_TRUE (file.createDirectory().wasOk());
        EXPECT_EQ (SettingsFile::load (file, values), SettingsFile::Outcome::damaged);
    }

    TEST (SettingsFileBase64, AcceptsExactlyTheFrameworksOwnEncoding)
    {
        for (const int size : { 0, 1, 2, 3, 4, 5, 6, 1000 })
        {
            juce::MemoryBlock block ((size_t) size, true);
            EXPECT_TRUE (SettingsFile::isSafeBase64Block (block.toBase64Encoding())) << size;
        }

        EXPECT_FALSE (SettingsFile::isSafeBase64Block ("4.AAA")); // too few digits for four bytes
        EXPECT_FALSE (SettingsFile::isSafeBase64Block ("1048577." + juce::String::repeatedString ("A", 1398103)));
    }
} // namespace
