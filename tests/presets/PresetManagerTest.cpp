/*
 * Tests the preset manager through a host: where its files live, and how saving, loading, listing,
 * stepping and deleting behave. Most tests set a few parameters, call the manager and then check
 * what a call may change: the current name, the parameter values and the files. The name begins as
 * "Init", follows successful saves and loads, and is the point from which next and previous step.
 * Where a test needs contents that a save wouldn't produce, it writes the file directly.
 */
#include "PresetTestHost.h"

#include "kit/KitDefinition.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using thrumwell_test::PresetTestHost;

    class PresetManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { thrumwell_test::clearTemporaryHome(); }

        // Adds the extension as text, so dots in a name are kept; withFileExtension would cut the
        // name at its last dot.
        juce::File presetFile (const juce::String& name) const
        {
            return host.presets.presetsFolder().getChildFile (name + ".twpreset");
        }

        // Fills the folder with the kit's own list at the kit's own version, so tests using it
        // don't depend on the number.
        void installFactorySet()
        {
            host.presets.installFactoryPresets (kitDefinition().factoryPresets, kitDefinition().factoryVersion);
        }

        PresetTestHost host;
    };

    TEST_F (PresetManagerTest, LivesUnderTheUsersApplicationDataFolder)
    {
        auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Varnhollow/Thrumwell/Presets");

        EXPECT_EQ (host.presets.presetsFolder(), expected);
        // The folder has to exist even though nothing has been saved yet.
        EXPECT_TRUE (expected.isDirectory());
        // Guards the machine running the tests: presets must land in the temporary home and not in
        // the user's real configuration.
        EXPECT_TRUE (expected.isAChildOf (thrumwell_test::temporaryHome()));
    }

    TEST_F (PresetManagerTest, EmptyFolderGivesNoPresetsAndStepsDoNothing)
    {
        // 80 is not the default, so a step that reset the parameters instead of doing nothing
        // would be noticed.
        host.set ("kickTune", 80.0f);

        EXPECT_TRUE (host.presets.presetList().isEmpty());
        EXPECT_TRUE (host.presets.folderList().isEmpty());

        host.presets.loadNext();
        host.presets.loadPrevious();

        EXPECT_EQ (host.presets.currentName, "Init");
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 80.0f);
    }

    TEST_F (PresetManagerTest, SaveThenLoadRestoresEveryParameter)
    {
        host.set ("kickTune", 73.4f);
        host.set ("snareType", 4.0f);
        host.set ("hatChoke", 0.0f);
        host.set ("output", -7.5f);

        ASSERT_TRUE (host.presets.savePreset ("Mine"));
        EXPECT_EQ (host.presets.currentName, "Mine");
        EXPECT_TRUE (presetFile ("Mine").existsAsFile());

        // Moves the parameters away from the saved values; without this the checks after loading
        // would pass even if the load did nothing.
        host.presets.loadInit();
        ASSERT_FLOAT_EQ (host.value ("kickTune"), 50.0f);

        ASSERT_TRUE (host.presets.loadPreset ("Mine"));
        EXPECT_EQ (host.presets.currentName, "Mine");
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 73.4f);
        EXPECT_FLOAT_EQ (host.value ("snareType"), 4.0f);
        EXPECT_FLOAT_EQ (host.value ("hatChoke"), 0.0f);
        EXPECT_FLOAT_EQ (host.value ("output"), -7.5f);
    }

    TEST_F (PresetManagerTest, PresetFileIsTheStateTreeWithOneParamPerParameter)
    {
        ASSERT_TRUE (host.presets.savePreset ("Shape"));

        auto xml = juce::parseXML (presetFile ("Shape"));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Thrumwell"));
        // Only the kit's parameters are written. The host has further ones, such as Morph and
        // Pattern, which stay out of presets.
        EXPECT_EQ (xml->getNumChildElements(), 89);

        for (auto* child : xml->getChildIterator())
        {
            EXPECT_TRUE (child->hasTagName ("PARAM"));
            EXPECT_NE (host.state.getParameter (child->getStringAttribute ("id")), nullptr);
        }
    }

    // A refused save must leave the current name alone as well as the disk.
    TEST_F (PresetManagerTest, EmptyNameSavesNothing)
    {
        EXPECT_FALSE (host.presets.savePreset (""));
        EXPECT_EQ (host.presets.currentName, "Init");
        EXPECT_TRUE (host.presets.presetList().isEmpty());
    }

    TEST_F (PresetManagerTest, SavingIntoAFolderCreatesItAndListsIt)
    {
        ASSERT_TRUE (host.presets.savePreset ("Drums/Big"));
        ASSERT_TRUE (host.presets.savePreset ("A/B/Deep"));
        ASSERT_TRUE (host.presets.savePreset ("A/Shallow"));

        EXPECT_TRUE (host.presets.presetsFolder().getChildFile ("Drums").isDirectory());
        // Saved in a different order, so the result comes from sorting: "A/B/Deep" precedes
        // "A/Shallow" because B sorts before S. Names carry their path within the presets folder,
        // and so do the folders below, with a parent listed before its child.
        EXPECT_EQ (host.presets.presetList(), juce::StringArray ({ "A/B/Deep", "A/Shallow", "Drums/Big" }));
        EXPECT_EQ (host.presets.folderList(), juce::StringArray ({ "A", "A/B", "Drums" }));
    }

    TEST_F (PresetManagerTest, ListIgnoresOtherFilesAndCaseWhenSorting)
    {
        installFactorySet();
        ASSERT_TRUE (host.presets.savePreset ("Zed"));
        ASSERT_TRUE (host.presets.savePreset ("abc"));
        // Swaps .twpreset for .txt, giving a file that the listing has to pass over.
        presetFile ("Notes").withFileExtension (".txt").replaceWithText ("not a preset");

        auto list = host.presets.presetList();

        // Twelve factory presets plus Zed and abc. By character code "Zed" would come before
        // "abc", so finding abc first and Zed last shows that case is ignored.
        ASSERT_EQ (list.size(), 14);
        EXPECT_EQ (list[0], "abc");
        EXPECT_TRUE (list[1].startsWith ("Factory/"));
        EXPECT_EQ (list[13], "Zed");
    }

    TEST_F (PresetManagerTest, NextAndPreviousStartFromInitAndWrap)
    {
        for (auto name : { "Alpha", "Beta", "Gamma" })
            ASSERT_TRUE (host.presets.savePreset (name));

        // The saves left Gamma as the current name. Init isn't in the list, so from there next
        // takes the first preset and previous the last.
        host.presets.loadInit();
        host.presets.loadNext();
        EXPECT_EQ (host.presets.currentName, "Alpha");

        host.presets.loadInit();
        host.presets.loadPrevious();
        EXPECT_EQ (host.presets.currentName, "Gamma");

        // From Gamma, the last of three, next wraps to Alpha; previous then wraps back to Gamma
        // and after that moves on to Beta.
        host.presets.loadNext();
        EXPECT_EQ (host.presets.currentName, "Alpha");

        host.presets.loadPrevious();
        EXPECT_EQ (host.presets.currentName, "Gamma");

        host.presets.loadPrevious();
        EXPECT_EQ (host.presets.currentName, "Beta");
    }

    TEST_F (PresetManagerTest, StepsLoadTheParametersOfTheNextPreset)
    {
        host.set ("clapDecay", 111.0f);
        ASSERT_TRUE (host.presets.savePreset ("One"));
        host.set ("clapDecay", 999.0f);
        ASSERT_TRUE (host.presets.savePreset ("Two"));

        // Two is current after the last save, so next wraps round to One, and clapDecay must go
        // from 999 to 111.
        host.presets.loadNext();
        EXPECT_EQ (host.presets.currentName, "One");
        EXPECT_FLOAT_EQ (host.value ("clapDecay"), 111.0f);
    }

    // A file's contents as a C string. They are measured with strlen, so a case can't contain a
    // zero byte.
    struct RefusedFile
    {
        const char* label;
        const char* contents;
    };

    class PresetRefusal : public PresetManagerTest, public ::testing::WithParamInterface<RefusedFile>
    {};

    TEST_P (PresetRefusal, LeavesStateAndNameUntouched)
    {
        // 777 differs from the 100 in the bad files, so a load that applied some values before
        // refusing would be caught.
        host.set ("kickDecay", 777.0f);
        ASSERT_TRUE (host.presets.savePreset ("Before"));
        const auto* contents = GetParam().contents; // raw bytes: some cases are not valid UTF-8
        const auto length = std::strlen (contents);
        // The file is created first and written only if there are bytes, because replaceWithData
        // deletes the file when given none. The Empty case would otherwise test a missing file.
        ASSERT_TRUE (presetFile ("Bad").create().wasOk());
        ASSERT_TRUE (length == 0 || presetFile ("Bad").replaceWithData (contents, length));

        EXPECT_FALSE (host.presets.loadPreset ("Bad"));
        EXPECT_EQ (host.presets.currentName, "Before");
        EXPECT_FLOAT_EQ (host.value ("kickDecay"), 777.0f);
    }

    // In InvalidUtf8 the byte E2 opens a three-byte character, but the closing tag follows at
    // once. Several other cases hold a usable kickDecay element, so a lenient reader would wrongly
    // accept them.
    INSTANTIATE_TEST_SUITE_P (
        PresetManager, PresetRefusal,
        ::testing::Values (
            RefusedFile { "ForeignRoot", "<Other><PARAM id=\"kickDecay\" value=\"100\"/></Other>" },
            RefusedFile { "RootNameDiffersInCase", "<thrumwell><PARAM id=\"kickDecay\" value=\"100\"/></thrumwell>" },
            RefusedFile { "NotXml", "kickDecay=100" },
            RefusedFile { "InvalidUtf8", "<Thrumwell><PARAM id=\"kickDecay\" value=\"100\"/>\xE2</Thrumwell>" },
            RefusedFile { "InstructionInsideTheRoot",
                          "<Thrumwell><?x?>text<PARAM id=\"kickDecay\" value=\"100\"/></Thrumwell>" },
            RefusedFile { "Empty", "" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST_F (PresetManagerTest, MissingPresetIsRefused)
    {
        EXPECT_FALSE (host.presets.loadPreset ("Nowhere"));
        EXPECT_FALSE (host.presets.deletePreset ("Nowhere"));
        EXPECT_EQ (host.presets.currentName, "Init");
    }

    TEST_F (PresetManagerTest, NonFiniteValueInAFileCountsAsMissing)
    {
        // Both start away from their defaults, so 50 and 380 afterwards mean that the load reset
        // them rather than left them alone.
        host.set ("kickTune", 60.0f);
        host.set ("kickDecay", 900.0f);
        presetFile ("Odd").replaceWithText ("<Thrumwell><PARAM id=\"kickTune\" value=\"nan\"/>"
                                            "<PARAM id=\"kickDecay\" value=\"-inf\"/>"
                                            "<OTHER id=\"snareTune\" value=\"nan\"/></Thrumwell>");

        ASSERT_TRUE (host.presets.loadPreset ("Odd"));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 50.0f);
        EXPECT_FLOAT_EQ (host.value ("kickDecay"), 380.0f);
        EXPECT_FLOAT_EQ (host.value ("snareTune"), 0.0f) << "any child with an id sets a parameter";
    }

    // Values beyond the range don't cause a refusal: 1e30 ends at the top of kickTune's range,
    // 120, and -40 at the bottom of snareType's, 0.
    TEST_F (PresetManagerTest, OutOfRangeValuesInAFileAreClampedToTheRange)
    {
        presetFile ("Wild").replaceWithText ("<Thrumwell><PARAM id=\"kickTune\" value=\"1e30\"/>"
                                             "<PARAM id=\"snareType\" value=\"-40\"/></Thrumwell>");

        ASSERT_TRUE (host.presets.loadPreset ("Wild"));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 120.0f);
        EXPECT_FLOAT_EQ (host.value ("snareType"), 0.0f);
    }

    TEST_F (PresetManagerTest, DeletingTheCurrentPresetKeepsItsName)
    {
        for (auto name : { "Alpha", "Beta" })
            ASSERT_TRUE (host.presets.savePreset (name));

        ASSERT_EQ (host.presets.currentName, "Beta");
        EXPECT_TRUE (host.presets.deletePreset ("Beta"));
        EXPECT_FALSE (presetFile ("Beta").exists());
        EXPECT_EQ (host.presets.currentName, "Beta");

        // Beta is still the current name but no longer in the list; stepping from it must still
        // work and reach Alpha, the one preset left.
        host.presets.loadNext();
        EXPECT_EQ (host.presets.currentName, "Alpha");
    }

    // Counts parameter changes announced to the host's listeners. JUCE makes these calls on the
    // thread that sets the value, so changes made through setValueNotifyingHost are counted by the
    // time it returns.
    class CountingListener : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        int changes = 0;
    };

    TEST_F (PresetManagerTest, InitResetsEveryParameterThroughTheHost)
    {
        // Sends each parameter to the end far from its default: a normalised default of 0.5 or
        // less goes to 1, a higher one to 0. No parameter is then at its default, so a reset that
        // missed one would show.
        for (auto* parameter : host.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);

        // Gives the manager a name other than Init, so the name check below means something.
        ASSERT_TRUE (host.presets.savePreset ("Changed"));

        CountingListener listener;
        // Added after the setup so that only the changes from loadInit are counted. It must be
        // removed again because the host is a fixture member and outlives this local listener.
        host.addListener (&listener);
        host.presets.loadInit();
        host.removeListener (&listener);

        EXPECT_EQ (host.presets.currentName, "Init");
        EXPECT_EQ (listener.changes, numParameters) << "the kit's parameters, not Morph or Pattern";

        for (auto* parameter : host.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            // The loop above left these at 1 because their defaults are 0.5 or less. A new
            // performance parameter with a higher default would be at 0 here, and this check would
            // have to allow for it.
            if (findParameterSpec (ranged->paramID) == nullptr)
                EXPECT_EQ (parameter->getValue(), 1.0f) << "Init leaves " << ranged->paramID << " where it is";
            else
                EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << parameter->getName (64);
        }
    }
} // namespace
