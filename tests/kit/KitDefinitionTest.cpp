#include "kit/KitDefinition.h"

#include <gtest/gtest.h>
#include <set>

TEST (KitDefinition, DescribesTheFiveSoundsInPadOrder)
{
    const auto& kit = kitDefinition();
    EXPECT_EQ (&kit, &kitDefinition());
    EXPECT_EQ (kit.name, "Thrumwell");
    EXPECT_EQ (kit.presetExtension, ".twpreset");
    EXPECT_EQ (kit.itemNoun, "drum");
    EXPECT_EQ (kit.factoryVersion, 3);
    EXPECT_EQ (kit.padsPerRow, 5);
    EXPECT_DOUBLE_EQ (kit.tailSeconds, 4.0);

    struct Pad
    {
        const char* name;
        juce::uint32 colour;
        int note;
        const char* mute;
        const char* ownOut;
        int page;
    };

    const Pad expected[] = {
        { "Kick", 0xFFFF5E8A, 36, "kickMute", "kickOwnOut", 0 },
        { "Snare", 0xFFFF9F43, 38, "snareMute", "snareOwnOut", 1 },
        { "Clap", 0xFFFFD166, 39, "clapMute", "clapOwnOut", 2 },
        { "Closed Hat", 0xFF39C6F4, 42, "closedHatMute", "closedHatOwnOut", 3 },
        { "Open Hat", 0xFF4BE3B0, 46, "openHatMute", "openHatOwnOut", 3 },
    };

    ASSERT_EQ (kit.pads.size(), std::size (expected));
    for (size_t i = 0; i < kit.pads.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        const auto& pad = kit.pads[i];
        EXPECT_EQ (pad.name, expected[i].name);
        EXPECT_EQ (pad.colour.getARGB(), expected[i].colour);
        EXPECT_EQ (pad.defaultNote, expected[i].note);
        EXPECT_STREQ (pad.muteParamID, expected[i].mute);
        EXPECT_STREQ (pad.ownOutParamID, expected[i].ownOut);
        EXPECT_EQ (pad.page, expected[i].page);
    }
}

TEST (KitDefinition, MapsOnlyTheGeneralMidiDrumNotesByDefault)
{
    std::map<int, int> padForNote;
    for (const auto& a : kitDefinition().defaultNotes)
    {
        EXPECT_EQ (a.variant, 0);
        EXPECT_EQ (a.semitones, 0);
        padForNote[a.note] = a.pad;
    }

    const std::map<int, int> expected { { 35, 0 }, { 36, 0 }, { 37, 1 }, { 38, 1 }, { 40, 1 },
                                        { 39, 2 }, { 42, 3 }, { 44, 3 }, { 46, 4 } };
    EXPECT_EQ (padForNote, expected);
    EXPECT_EQ (kitDefinition().defaultNotes.size(), 9u);
    EXPECT_EQ (kitDefinition().defaultNotes.front().note, 35);
}

TEST (KitDefinition, PagesCoverEverySynthesisParameterOnceWithTheirAccents)
{
    const auto& kit = kitDefinition();
    ASSERT_EQ (kit.pages.size(), 4u);

    const std::vector<std::vector<std::vector<const char*>>> groupTitles {
        { { "PITCH", "ENVELOPE", "SUB" }, { "CLICK", "OUTPUT", "LIVING" } },
        { { "SNARE", "ENVELOPE" }, { "OUTPUT", "LIVING" } },
        { { "CLAP", "ENVELOPE" }, { "OUTPUT", "LIVING" } },
        { { "SOURCE", "FILTER", "ENVELOPE" }, { "OUTPUT", "CHOKE", "LIVING" } },
    };
    const size_t controlsPerPage[] = { 19, 10, 9, 17 };

    std::set<juce::String> onPages;
    for (size_t p = 0; p < kit.pages.size(); ++p)
    {
        const auto& page = kit.pages[p];
        EXPECT_EQ (page.accent, kit.pads[p].colour);
        ASSERT_EQ (page.rows.size(), 2u);

        size_t controls = 0;
        for (size_t r = 0; r < page.rows.size(); ++r)
        {
            ASSERT_EQ (page.rows[r].size(), groupTitles[p][r].size());
            for (size_t g = 0; g < page.rows[r].size(); ++g)
            {
                EXPECT_EQ (page.rows[r][g].title, groupTitles[p][r][g]);
                for (const auto& control : page.rows[r][g].controls)
                {
                    ++controls;
                    EXPECT_TRUE (onPages.insert (control.paramID).second) << control.paramID;
                    EXPECT_FALSE (control.label.isEmpty());
                    EXPECT_FALSE (control.tooltip.isEmpty());
                    EXPECT_EQ (control.kind == livingKnob, ! control.targets.empty()) << control.paramID;
                    for (const auto& target : control.targets)
                        EXPECT_TRUE (onPages.insert (target.paramID).second) << target.paramID;
                }
            }
        }
        EXPECT_EQ (controls, controlsPerPage[p]);
    }

    // Everything but the shared page's controls and the pads' switches sits on a sound page.
    std::set<juce::String> shared { "reverbSize", "reverbGate", "reverbReturn", "velocity", "output" };
    for (const auto& pad : kit.pads)
    {
        shared.insert (pad.muteParamID);
        shared.insert (pad.ownOutParamID);
    }
    shared.insert ("reverbOwnOut");
    EXPECT_EQ (onPages.size() + shared.size(), 89u);
}

TEST (KitDefinition, LivingKnobsListTheirTargetsInOrder)
{
    std::map<juce::String, std::vector<std::pair<juce::String, juce::String>>> targets;
    for (const auto& page : kitDefinition().pages)
        for (const auto& row : page.rows)
            for (const auto& group : row)
                for (const auto& control : group.controls)
                    for (const auto& t : control.targets)
                        targets[control.paramID].emplace_back (t.paramID, t.label);

    using P = std::pair<juce::String, juce::String>;
    EXPECT_EQ (targets["kickLiving"],
               (std::vector<P> {
                   { "kickLivPitch", "Pitch" }, { "kickLivEnv", "Envelope (decay)" }, { "kickLivClick", "Click" } }));
    EXPECT_EQ (targets["clapLiving"].front(), P ("clapLivTiming", "Timing (burst spacing)"));
    EXPECT_EQ (targets["openHatLiving"].size(), 4u);
    EXPECT_EQ (targets["openHatLiving"].front(), P ("openHatLivFilter", "Cutoff"));
}

TEST (KitDefinition, HatsShareOnePageObject)
{
    const auto& kit = kitDefinition();
    EXPECT_EQ (&kit.pages[(size_t) kit.pads[3].page], &kit.pages[(size_t) kit.pads[4].page]);
}
