/*
 * Checks the table of built-in presets and the files written from it. Two plain tests compare the
 * table with the kit definition and with the parameters a host exposes. The fixture tests install
 * the table into a cleared temporary home, then read the files back as XML or load them through
 * the host's preset manager. Installing twice in one test, with a file changed, deleted or
 * outdated in between, shows which files a later install rewrites.
 */
#include "PresetTestHost.h"

#include "kit/KitDefinition.h"
#include "presets/FactoryPresets.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    using thrumwell_test::PresetTestHost;

    // The order counts: the set test compares this array item by item with the names in the table.
    // Tests that look at the sorted folder listing sort a list of their own.
    const juce::StringArray factoryNames { "Trance Classic",
                                           "Trance Hard Rolling",
                                           "Uplifting 138",
                                           "Psy Tight",
                                           "Progressive Deep",
                                           "Synthwave 84",
                                           "Synthwave Night Drive",
                                           "808 Machine",
                                           "909 Machine",
                                           "Organic Living",
                                           "Jungle",
                                           "Breakbeat" };

    // Maps each id to its value in the file. A repeated id would keep its last value and make the
    // map smaller than the number of PARAM elements, so checks on the map's size count distinct
    // ids.
    std::map<juce::String, float> paramsOf (const juce::XmlElement& xml)
    {
        std::map<juce::String, float> values;

        for (auto* child : xml.getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");

        return values;
    }

    // The host is a member, so it is already constructed when SetUp clears the temporary home.
    // Each test gets a new fixture and with it a new host.
    class FactoryInstall : public ::testing::Test
    {
    protected:
        void SetUp() override { thrumwell_test::clearTemporaryHome(); }

        // Version 3 is what the file checks below expect. Passing a higher number makes files from
        // an earlier install count as old.
        void install (int version = 3) { host.presets.installFactoryPresets (factoryPresetList(), version); }

        // Takes the bare preset name; the folder and extension are added here. Preset manager
        // calls need the "Factory/" part but no extension.
        juce::File factoryFile (const juce::String& name) const
        {
            return host.presets.presetsFolder().getChildFile ("Factory/" + name + ".twpreset");
        }

        // Null when the file is missing or isn't well-formed XML.
        std::unique_ptr<juce::XmlElement> read (const juce::String& name) const
        {
            return juce::parseXML (factoryFile (name));
        }

        PresetTestHost host;
    };

    TEST (FactorySet, IsTheKitsListAtVersionThree)
    {
        const auto& kit = kitDefinition();

        // The literal 3 is repeated in the default of install() and in the file checks, so raising
        // the kit's version means changing them together.
        EXPECT_EQ (kit.factoryVersion, 3);
        ASSERT_EQ (kit.factoryPresets.size(), factoryPresetList().size());

        juce::StringArray names;
        for (const auto& preset : factoryPresetList())
            names.add (preset.name);

        EXPECT_EQ (names, factoryNames);
    }

    TEST (FactorySet, NamesOnlyRealParametersOnceEachWithinTheirRanges)
    {
        PresetTestHost host;
        // How many values each preset lists, in table order. The first, Trance Classic, lists none
        // and is therefore all defaults; Jungle, the eleventh, lists 36. Adding or removing a
        // value in the table means updating its count here.
        const std::vector<size_t> counts { 0, 24, 19, 26, 24, 28, 25, 23, 19, 8, 36, 31 };

        // Stops here on a mismatch, because the loop uses one index for both lists and would run
        // past the end of a shorter table.
        ASSERT_EQ (factoryPresetList().size(), counts.size());

        for (size_t i = 0; i < counts.size(); ++i)
        {
            const auto& preset = factoryPresetList()[i];
            std::set<juce::String> seen;

            EXPECT_EQ (preset.values.size(), counts[i]) << preset.name;

            for (const auto& value : preset.values)
            {
                auto* parameter = host.state.getParameter (value.paramID);
                ASSERT_NE (parameter, nullptr) << preset.name << ": " << value.paramID;
                // insert() reports false for an id that is already in the set. The contents test
                // further down can't notice a repeat, since its map just keeps the last value.
                EXPECT_TRUE (seen.insert (value.paramID).second) << preset.name << ": " << value.paramID;

                const auto& range = parameter->getNormalisableRange();
                // The limits are in the parameter's own units, not 0 to 1, and a value exactly on
                // either end is allowed.
                EXPECT_GE (value.value, range.start) << preset.name << ": " << value.paramID;
                EXPECT_LE (value.value, range.end) << preset.name << ": " << value.paramID;
            }
        }
    }

    TEST_F (FactoryInstall, EmptyFolderGetsTwelveFilesAtVersionThree)
    {
        ASSERT_TRUE (host.presets.presetList().isEmpty());

        install();

        juce::StringArray expected;
        for (const auto& name : factoryNames)
            expected.add ("Factory/" + name);
        // The listing is sorted without regard to case, so the table order doesn't apply:
        // "Factory/808 Machine" comes first, although Trance Classic leads the table.
        expected.sort (true);

        EXPECT_EQ (host.presets.presetList(), expected);
        EXPECT_EQ (host.presets.folderList(), juce::StringArray ({ "Factory" }));
        // Folders are counted too, so a stray file or subfolder beside the twelve presets would
        // show up.
        EXPECT_EQ (host.presets.presetsFolder().getChildFile ("Factory").getNumberOfChildFiles (
                       juce::File::findFilesAndDirectories),
                   12);

        for (const auto& name : factoryNames)
        {
            auto xml = read (name);
            ASSERT_NE (xml, nullptr) << name;
            EXPECT_TRUE (xml->hasTagName ("Thrumwell"));
            EXPECT_EQ (xml->getIntAttribute ("factoryVersion"), 3) << name;
            EXPECT_EQ (paramsOf (*xml).size(), 89u) << name;
        }
    }

    // The parameter is an index into the table. The range below gives 0 to 11, so a thirteenth
    // preset needs a larger range to be covered.
    class FactoryFileContents : public FactoryInstall, public ::testing::WithParamInterface<size_t>
    {};

    TEST_P (FactoryFileContents, ListedValuesAreSetAndEveryOtherParameterIsDefault)
    {
        const auto& preset = factoryPresetList()[GetParam()];

        // Current values must not leak into the files.
        host.set ("kickTune", 101.0f);
        host.set ("kickMute", 1.0f);
        host.set ("openHatLivEnv", 0.0f);

        install();

        auto xml = read (preset.name);
        ASSERT_NE (xml, nullptr);
        auto values = paramsOf (*xml);

        std::map<juce::String, float> listed;
        for (const auto& value : preset.values)
            listed[value.paramID] = value.value;

        for (auto* parameter : host.getParameters())
        {
            // The host hands out base class pointers, which carry no paramID.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);

            auto id = ranged->paramID;

            // Parameters without a spec don't belong to the kit, and a preset file must not
            // mention them.
            if (findParameterSpec (id) == nullptr)
            {
                EXPECT_EQ (values.count (id), 0u) << id << " is a performance parameter, never in a preset";
                continue;
            }

            // For Trance Classic, which lists nothing, kickTune is expected at its default of 50
            // and not at the 101 set before installing.
            auto expected = listed.count (id) != 0 ? listed[id] : host.defaultOf (id);

            // Has to come before values[id]: the map would add a missing id with value 0, which
            // would pass for any parameter whose default is 0.
            ASSERT_EQ (values.count (id), 1u) << id;
            EXPECT_NEAR (values[id], expected, 1.0e-4f) << id;
        }
    }

    // Test names may hold only letters, digits and underscores, so the spaces go: "Uplifting 138"
    // becomes "Uplifting138".
    INSTANTIATE_TEST_SUITE_P (
        FactoryInstall, FactoryFileContents, ::testing::Range<size_t> (0, 12),
        [] (const auto& testInfo)
        { return juce::String (factoryPresetList()[testInfo.param].name).removeCharacters (" ").toStdString(); });

    // Normalised values would lie between 0 and 1, so figures such as -8 and 1.5 show that the
    // files hold real units.
    TEST_F (FactoryInstall, SpotValuesAreInTheirOwnUnits)
    {
        install();

        auto jungle = paramsOf (*read ("Jungle"));
        EXPECT_FLOAT_EQ (jungle["clapLevel"], -8.0f);
        EXPECT_FLOAT_EQ (jungle["output"], -2.0f);
        EXPECT_FLOAT_EQ (jungle["kickMute"], 0.0f);

        auto deep = paramsOf (*read ("Progressive Deep"));
        EXPECT_FLOAT_EQ (deep["hatAttack"], 1.5f);
        EXPECT_FLOAT_EQ (deep["snareTone"], -20.0f);
        EXPECT_FLOAT_EQ (deep["snareType"], 1.0f);

        auto classic = paramsOf (*read ("Trance Classic"));
        EXPECT_FLOAT_EQ (classic["kickTune"], 50.0f);
        EXPECT_FLOAT_EQ (classic["hatChoke"], 1.0f);
    }

    TEST_F (FactoryInstall, LoadingAFactoryPresetSetsItsValues)
    {
        install();

        ASSERT_TRUE (host.presets.loadPreset ("Factory/Jungle"));
        EXPECT_EQ (host.presets.currentName, "Factory/Jungle");
        EXPECT_FLOAT_EQ (host.value ("clapLevel"), -8.0f);
        EXPECT_FLOAT_EQ (host.value ("snareTune"), 4.0f);
        EXPECT_FLOAT_EQ (host.value ("hatCutoff"), 8500.0f);
    }

    // The text put in place of an installed Jungle file, and whether the next install must keep
    // it.
    struct ExistingFile
    {
        const char* label;
        const char* contents;
        bool survives;
    };

    class FactoryReinstall : public FactoryInstall, public ::testing::WithParamInterface<ExistingFile>
    {};

    // With the set at version 3, files marked 3 or 7 stay, while one marked 2, one with no version
    // and one that can't be parsed are all replaced.
    TEST_P (FactoryReinstall, RewritesOnlyFilesOlderThanTheSet)
    {
        install();
        factoryFile ("Jungle").replaceWithText (GetParam().contents);

        install();

        auto xml = read ("Jungle");

        if (GetParam().survives)
        {
            // Compares the raw text, so even a rewrite with the same meaning would be caught.
            EXPECT_EQ (factoryFile ("Jungle").loadFileAsString(), GetParam().contents);
        }
        else
        {
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getIntAttribute ("factoryVersion"), 3);
            EXPECT_FLOAT_EQ (paramsOf (*xml)["clapLevel"], -8.0f);
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        FactoryInstall, FactoryReinstall,
        ::testing::Values (
            ExistingFile { "HandEditedAtVersionThree",
                           "<Thrumwell factoryVersion=\"3\"><PARAM id=\"clapLevel\" value=\"1\"/></Thrumwell>", true },
            ExistingFile { "NewerVersion", "<Thrumwell factoryVersion=\"7\"/>", true },
            ExistingFile { "VersionRemoved", "<Thrumwell><PARAM id=\"clapLevel\" value=\"1\"/></Thrumwell>", false },
            ExistingFile { "OlderVersion", "<Thrumwell factoryVersion=\"2\"/>", false },
            ExistingFile { "Unreadable", "garbage <<", false }),
        [] (const auto& testInfo) { return std::string (testInfo.param.label); });

    TEST_F (FactoryInstall, DeletedFactoryFileComesBackAndRaisedVersionRewritesAll)
    {
        install();
        ASSERT_TRUE (host.presets.deletePreset ("Factory/Psy Tight"));

        install();
        EXPECT_TRUE (factoryFile ("Psy Tight").existsAsFile());

        // Every file on disk says 3, which is below 4, so none may be skipped.
        install (4);
        for (const auto& name : factoryNames)
            EXPECT_EQ (read (name)->getIntAttribute ("factoryVersion"), 4) << name;
    }

    TEST_F (FactoryInstall, UserPresetsBesideTheFactoryFolderAreLeftAlone)
    {
        // 90 is away from the default of 50, so the load below can only show it if the user's file
        // survived.
        host.set ("kickTune", 90.0f);
        ASSERT_TRUE (host.presets.savePreset ("Factory/Mine"));

        install();

        ASSERT_TRUE (host.presets.loadPreset ("Factory/Mine"));
        EXPECT_FLOAT_EQ (host.value ("kickTune"), 90.0f);
        // Twelve factory presets plus Mine.
        EXPECT_EQ (host.presets.presetList().size(), 13);
    }
} // namespace
