#include "processor/KitProcessor.h"
#include "presets/XmlReading.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// Whatever sits in the config folder under our file names is read only if it is a regular
// file (after following links) of bounded size; anything else counts as missing.
namespace
{
    enum class Kind
    {
        linkToDevZero,
        fifo,
        folder,
        linkToFolder,
        danglingLink,
    };

    struct OddFile
    {
        const char* label;
        Kind kind;
    };

    void makeOddFile (const juce::File& file, Kind kind)
    {
        file.deleteRecursively();
        file.getParentDirectory().createDirectory();
        const auto path = file.getFullPathName();

        switch (kind)
        {
            case Kind::linkToDevZero:
                ASSERT_EQ (::symlink ("/dev/zero", path.toRawUTF8()), 0);
                break;
            case Kind::fifo:
                ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);
                break;
            case Kind::folder:
                ASSERT_TRUE (file.createDirectory().wasOk());
                break;
            case Kind::linkToFolder:
                ASSERT_EQ (::symlink (file.getParentDirectory().getFullPathName().toRawUTF8(), path.toRawUTF8()), 0);
                break;
            case Kind::danglingLink:
                ASSERT_EQ (::symlink ((path + ".nowhere").toRawUTF8(), path.toRawUTF8()), 0);
                break;
        }
    }

    class OddConfigFile : public ::testing::TestWithParam<OddFile>
    {
    protected:
        void SetUp() override { thrumwell_test::clearTemporaryHome(); }
    };

    TEST_P (OddConfigFile, AsDefaultNotesLeavesTheKitDefaults)
    {
        juce::File file;
        {
            KitProcessor first;
            file = first.defaultNotesFile();
        }
        makeOddFile (file, GetParam().kind);

        KitProcessor fresh;
        EXPECT_EQ (fresh.notesForSound (0), juce::Array<int> ({ 35, 36 }));
        EXPECT_EQ (fresh.notesForSound (4), juce::Array<int> ({ 46 }));
        EXPECT_EQ (fresh.getKeysPad(), -1);
    }

    TEST_P (OddConfigFile, AsPresetIsNotLoaded)
    {
        KitProcessor processor;
        processor.presetManager.currentName = "Mine";
        makeOddFile (processor.presetManager.presetsFolder().getChildFile ("Odd.twpreset"), GetParam().kind);

        EXPECT_FALSE (processor.presetManager.loadPreset ("Odd"));
        EXPECT_EQ (processor.presetManager.currentName, "Mine");
    }

    TEST_P (OddConfigFile, AsFactoryPresetIsReplacedOrLeftAlone)
    {
        juce::File file;
        {
            KitProcessor first;
            file = first.presetManager.presetsFolder().getChildFile ("Factory/Trance Classic.twpreset");
        }
        makeOddFile (file, GetParam().kind);

        KitProcessor fresh;
        EXPECT_TRUE (fresh.presetManager.presetList().contains ("Factory/Uplifting 138"));
    }

    INSTANTIATE_TEST_SUITE_P (ConfigFolder, OddConfigFile,
                              ::testing::Values (OddFile { "LinkToDevZero", Kind::linkToDevZero },
                                                 OddFile { "Fifo", Kind::fifo }, OddFile { "Folder", Kind::folder },
                                                 OddFile { "LinkToFolder", Kind::linkToFolder },
                                                 OddFile { "DanglingLink", Kind::danglingLink }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST (ConfigFolder, ReadsRegularFilesThroughLinksUpToTheCap)
    {
        thrumwell_test::clearTemporaryHome();
        const auto folder = thrumwell_test::temporaryHome().getChildFile ("files");
        ASSERT_TRUE (folder.createDirectory().wasOk());

        const auto atCap = folder.getChildFile ("atCap");
        const auto overCap = folder.getChildFile ("overCap");
        ASSERT_TRUE (atCap.replaceWithText (juce::String::repeatedString ("x", 100)));
        ASSERT_TRUE (overCap.replaceWithText (juce::String::repeatedString ("x", 101)));
        const auto link = folder.getChildFile ("link");
        ASSERT_EQ (::symlink (atCap.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        juce::MemoryBlock bytes;
        EXPECT_TRUE (XmlReading::readRegularFile (atCap, 100, bytes));
        EXPECT_EQ (bytes.getSize(), 100u);
        EXPECT_TRUE (XmlReading::readRegularFile (link, 100, bytes));
        EXPECT_EQ (bytes.getSize(), 100u);
        EXPECT_FALSE (XmlReading::readRegularFile (overCap, 100, bytes));
        EXPECT_EQ (bytes.getSize(), 0u);
        EXPECT_FALSE (XmlReading::readRegularFile (folder.getChildFile ("missing"), 100, bytes));
    }
} // namespace
