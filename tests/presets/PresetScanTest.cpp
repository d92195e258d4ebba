#include "PresetTestHost.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using thrumwell_test::PresetTestHost;

    class PresetScanTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            thrumwell_test::clearTemporaryHome();
            folder = host.presets.presetsFolder();
            outside = thrumwell_test::temporaryHome().getChildFile ("elsewhere");
            ASSERT_TRUE (outside.createDirectory().wasOk());
        }

        static void link (const juce::File& target, const juce::File& at)
        {
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
        }

        void save (const juce::String& name) { ASSERT_TRUE (host.presets.savePreset (name)) << name; }

        PresetTestHost host;
        juce::File folder, outside;
    };

    TEST_F (PresetScanTest, LinksToFoldersOutsideAreNotFollowedAndNothingCanBeSavedThroughThem)
    {
        save ("Mine");
        link (juce::File ("/"), folder.getChildFile ("Root"));
        save ("Kept/One");
        link (outside, folder.getChildFile ("Out"));
        ASSERT_TRUE (outside.getChildFile ("Far.twpreset").replaceWithText ("<Thrumwell/>"));

        const auto scan = host.presets.scanPresets();
        EXPECT_TRUE (scan.complete);
        EXPECT_EQ (scan.names, juce::StringArray ({ "Kept/One", "Mine" }));

        EXPECT_FALSE (host.presets.savePreset ("Out/Escaped"));
        EXPECT_FALSE (outside.getChildFile ("Escaped.twpreset").exists());
        EXPECT_FALSE (host.presets.loadPreset ("Out/Far"));
        EXPECT_FALSE (host.presets.deletePreset ("Out/Far"));
        EXPECT_TRUE (outside.getChildFile ("Far.twpreset").exists());
    }

    TEST_F (PresetScanTest, LinksInsideAndLinksToFilesKeepWorkingAndCyclesEnd)
    {
        save ("Kicks/Deep");
        link (folder.getChildFile ("Kicks"), folder.getChildFile ("Alias"));
        link (folder, folder.getChildFile ("Kicks/Loop")); // back to the top: a cycle

        host.set ("kickTune", 61.0f);
        save ("Shared");
        ASSERT_TRUE (folder.getChildFile ("Shared.twpreset").moveFileTo (outside.getChildFile ("Shared.twpreset")));
        link (outside.getChildFile ("Shared.twpreset"), folder.getChildFile ("Linked.twpreset"));

        const auto scan = host.presets.scanPresets();
        EXPECT_TRUE (scan.complete);
        EXPECT_EQ (scan.names, juce::StringArray ({ "Alias/Deep", "Kicks/Deep", "Linked" }));

        host.presets.loadInit();
        ASSERT_TRUE (host.presets.loadPreset ("Linked"));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 61.0f);
    }

    TEST_F (PresetScanTest, OnlyRegularFilesAreListed)
    {
        save ("Real");
        ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.twpreset").getFullPathName().toRawUTF8(), 0644), 0);
        link (juce::File ("/dev/zero"), folder.getChildFile ("Zero.twpreset"));
        link (outside.getChildFile ("missing"), folder.getChildFile ("Dangling.twpreset"));
        ASSERT_TRUE (folder.getChildFile ("Folder.twpreset").createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile (".twpreset").replaceWithText ("<Thrumwell/>"));

        EXPECT_EQ (host.presets.presetList(), juce::StringArray ({ "Real" }));
        EXPECT_FALSE (host.presets.loadPreset ("Pipe"));
        EXPECT_FALSE (host.presets.loadPreset ("Zero"));
    }

    TEST_F (PresetScanTest, TheWalkStopsAtItsLimitsAndSaysSo)
    {
        for (int i = 0; i < 30; ++i)
            save ("Many/P" + juce::String (i).paddedLeft ('0', 2));
        save ("a/b/c/Deep");

        const auto all = PresetScan::findPresets (folder, ".twpreset");
        EXPECT_TRUE (all.complete);
        EXPECT_EQ (all.names.size(), 31);

        const auto shallow = PresetScan::findPresets (folder, ".twpreset", 2);
        EXPECT_FALSE (shallow.complete);
        EXPECT_EQ (shallow.names.size(), 30);

        const auto few = PresetScan::findPresets (folder, ".twpreset", PresetScan::maxDepth, 10);
        EXPECT_FALSE (few.complete);
        EXPECT_LE (few.names.size(), 10);
    }
} // namespace
