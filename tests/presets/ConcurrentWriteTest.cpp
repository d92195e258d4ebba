// Several processes writing presets into one config folder at the same moment (two DAWs, a DAW
// and thrumwell-render, a host that runs each plug-in instance in its own process). Each writer
// is this test program started again with the disabled child test below.

#include "PresetTestHost.h"

#include "presets/FactoryPresets.h"
#include "presets/XmlReading.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using thrumwell_test::PresetTestHost;

    constexpr auto roleVariable = "THRUMWELL_WRITER_ROLE";
    constexpr auto homeVariable = "THRUMWELL_WRITER_HOME";
    constexpr int savesPerWriter = 40;

    // A preset file as a writer must leave it: complete, parseable, one PARAM per parameter.
    bool isCompletePreset (const juce::File& file)
    {
        const auto xml = XmlReading::parseFile (file);
        return xml != nullptr && xml->hasTagName ("Thrumwell") && xml->getNumChildElements() == 89;
    }

    void useHome (const juce::File& home)
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    // Waits until the parent says go, so that every writer starts at the same moment.
    bool waitForStart (const juce::File& home)
    {
        home.getChildFile ("ready-"
                           + juce::String (juce::SystemStats::getEnvironmentVariable ("THRUMWELL_WRITER_ID", "")))
            .create();

        for (int i = 0; i < 20000; ++i)
        {
            if (home.getChildFile ("go").exists())
                return true;

            juce::Thread::sleep (1);
        }

        return false;
    }

    TEST (ConcurrentWriterChild, DISABLED_Run)
    {
        const auto role = juce::SystemStats::getEnvironmentVariable (roleVariable, {});
        const juce::File home (juce::SystemStats::getEnvironmentVariable (homeVariable, {}));
        ASSERT_TRUE (home.isDirectory());
        useHome (home);
        ASSERT_TRUE (waitForStart (home));

        PresetTestHost host;

        if (role == "install")
        {
            host.presets.installFactoryPresets (factoryPresetList(), 3);

            // Whatever the others are doing, every factory file this instance sees is whole.
            for (const auto& preset : factoryPresetList())
                EXPECT_TRUE (isCompletePreset (
                    host.presets.presetsFolder().getChildFile ("Factory/" + juce::String (preset.name) + ".twpreset")))
                    << preset.name;
        }
        else if (role == "save")
        {
            const auto file = host.presets.presetsFolder().getChildFile ("Mine.twpreset");

            for (int i = 0; i < savesPerWriter; ++i)
            {
                host.set ("kickTune", 40.0f + (float) (i % 30));
                ASSERT_TRUE (host.presets.savePreset ("Mine")) << "save " << i;
                ASSERT_TRUE (isCompletePreset (file)) << "after save " << i;
            }
        }
        else
        {
            FAIL() << "unknown role " << role;
        }
    }

    class ConcurrentWriters : public ::testing::Test
    {
    protected:
        void SetUp() override { thrumwell_test::clearTemporaryHome(); }

        // Starts this many writers of the role in a fresh home, lets them go at once and
        // returns how many finished cleanly (their output goes to the log when one didn't).
        int runRound (const juce::String& role, int writers)
        {
            home = thrumwell_test::temporaryHome().getChildFile ("shared");
            home.deleteRecursively();
            home.getChildFile (".config").createDirectory();

            const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
            ::setenv (roleVariable, role.toRawUTF8(), 1);
            ::setenv (homeVariable, home.getFullPathName().toRawUTF8(), 1);

            std::vector<std::unique_ptr<juce::ChildProcess>> children;

            for (int i = 0; i < writers; ++i)
            {
                ::setenv ("THRUMWELL_WRITER_ID", juce::String (i).toRawUTF8(), 1);
                auto child = std::make_unique<juce::ChildProcess>();
                EXPECT_TRUE (child->start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                                               "--gtest_filter=ConcurrentWriterChild.DISABLED_Run" }));
                children.push_back (std::move (child));
            }

            ::unsetenv (roleVariable);
            ::unsetenv (homeVariable);

            for (int i = 0; i < 20000 && home.getNumberOfChildFiles (juce::File::findFiles, "ready-*") < writers; ++i)
                juce::Thread::sleep (1);

            home.getChildFile ("go").create();

            int clean = 0;

            for (auto& child : children)
            {
                const auto output = child->readAllProcessOutput();

                if (child->waitForProcessToFinish (60000) && child->getExitCode() == 0)
                    ++clean;
                else
                    ADD_FAILURE() << output;
            }

            return clean;
        }

        juce::File presets() const { return home.getChildFile (".config/Varnhollow/Thrumwell/Presets"); }

        // No writer leaves a temporary file behind.
        int leftovers (const juce::File& folder) const
        {
            return folder.findChildFiles (juce::File::findFiles, false, ".*").size();
        }

        juce::File home;
    };

    TEST_F (ConcurrentWriters, ManyInstancesStartingAtOnceInstallEveryFactoryFileWhole)
    {
        for (int round = 0; round < 6; ++round)
        {
            ASSERT_EQ (runRound ("install", 8), 8) << "round " << round;

            const auto factory = presets().getChildFile ("Factory");
            EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFiles, "*.twpreset"), 12) << "round " << round;

            for (const auto& preset : factoryPresetList())
                EXPECT_TRUE (isCompletePreset (factory.getChildFile (juce::String (preset.name) + ".twpreset")))
                    << "round " << round << ": " << preset.name;

            EXPECT_EQ (leftovers (factory), 0) << "round " << round;
        }
    }

    TEST_F (ConcurrentWriters, ProcessesSavingTheSamePresetLeaveOneCompleteFile)
    {
        for (int round = 0; round < 3; ++round)
        {
            ASSERT_EQ (runRound ("save", 4), 4) << "round " << round;
            EXPECT_TRUE (isCompletePreset (presets().getChildFile ("Mine.twpreset"))) << "round " << round;
            EXPECT_EQ (leftovers (presets()), 0) << "round " << round;
        }
    }
} // namespace
