/*
 * Runs the tool's listing and help commands and compares their output with what the kit defines.
 * The parameter test checks the order of lines by index and their content by ID, the preset test
 * saves a preset first and expects to find it listed, and the help test looks for a fixed set of
 * words. The preset test needs its file on disk before the tool starts.
 */
#include "KitSetup.h"
#include "ToolTestHelpers.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace tool_test;

TEST (ParameterListing, ShowsEveryParameterWithItsRangeAndDefault)
{
    const auto run = runTool ({ "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto lines = juce::StringArray::fromLines (run.out.trimEnd());
    // One header line and 92 parameters, so lines[n] is the nth parameter and lines[92] is the
    // last. Adding or moving a parameter means updating this count and the indexes below.
    ASSERT_EQ (lines.size(), 1 + 92);
    EXPECT_TRUE (lines[0].startsWith ("ID "));

    // The space after the ID stops a longer ID with the same beginning from matching. An unknown
    // ID gives an empty string, which then fails the contains and endsWith checks.
    const auto line = [&lines] (const juce::String& id)
    {
        for (const auto& l : lines)
            if (l.startsWith (id + " "))
                return l;
        return juce::String();
    };

    EXPECT_TRUE (lines[1].startsWith ("kickTune "));
    EXPECT_TRUE (line ("kickTune").contains ("Kick Tune"));
    EXPECT_TRUE (line ("kickTune").contains ("30 .. 120 Hz"));
    EXPECT_TRUE (line ("kickTune").endsWith ("50.0 Hz  G1"));
    EXPECT_TRUE (line ("snareType").contains ("909 | 808 | Trance | Rim | Synthwave | Tight"));
    EXPECT_TRUE (line ("hatChoke").contains ("Off | On"));
    EXPECT_TRUE (line ("hatChoke").endsWith ("On"));
    EXPECT_TRUE (line ("output").contains ("-24 .. 6 dB"));
    EXPECT_TRUE (line ("reverbGate").endsWith ("Off"));
    EXPECT_TRUE (lines[89].startsWith ("openHatLivEnv "));
    EXPECT_TRUE (lines[90].startsWith ("morph "));
    EXPECT_TRUE (line ("morph").contains ("0 .. 100 %"));
    EXPECT_TRUE (lines[91].startsWith ("pattern "));
    EXPECT_TRUE (line ("pattern").contains ("A | B | C | D | E | F | G | H"));
    EXPECT_TRUE (lines[92].startsWith ("sequencer "));
    EXPECT_TRUE (line ("sequencer").contains ("Off | On"));
}

TEST (PresetListing, ShowsTheNamesThePresetBarShows)
{
    KitProcessor processor;
    // The slash puts the preset in a subfolder, so the listing has to show "Drums/Big" with its
    // folder and without the extension. The folder must exist before the file can be written.
    const auto file =
        processor.presetManager.presetsFolder().getChildFile ("Drums/Big" + kitDefinition().presetExtension);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (processor.state.copyState().createXml()->toString()));

    const auto run = runTool ({ "presets" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto listed = juce::StringArray::fromLines (run.out.trimEnd());
    // The whole list is compared, in order, with the names read through this processor, so other
    // presets in the folder do not upset the test. The next line makes sure that the new one is
    // among them.
    EXPECT_EQ (listed, render::presetNames (processor));
    EXPECT_TRUE (listed.contains ("Drums/Big"));
}

TEST (HelpText, DocumentsEveryCommandAndOption)
{
    const auto run = runTool ({ "--help" });
    ASSERT_EQ (run.exitCode, 0);
    // A plain substring search: it shows that a word occurs somewhere in the help, not that its
    // description is right.
    for (const auto* word :
         { "demo",        "midi",          "oneshots",      "params",     "presets",     "--preset", "--state",
           "--set",       "--sample-rate", "--block-size",  "--bits",     "--stems",     "--tail",   "--all-presets",
           "--dry",       "--sfz",         "--channel",     "--loop",     "--all-stems", "-o -",     "End-of-Track",
           "Exit status", "130",           "FILE.twpreset", "kickTune=G1" })
        EXPECT_TRUE (run.out.contains (word)) << word;
}
