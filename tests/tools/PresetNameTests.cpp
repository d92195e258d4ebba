/*
 * Checks how a typed preset name is matched to a preset. The parameterised test calls
 * resolvePresetName with a fixed list, so its results don't depend on the presets installed. The
 * other tests go through the command line, with factory presets and with a preset written for the
 * occasion, and see that the option reports a wrong name and really loads the right one.
 */
#include "KitSetup.h"
#include "ToolTestHelpers.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    // The names clash on purpose: "Factory/Jungle" and "jungle" share their last part apart from
    // case, and two presets are called "Tight". Candidates in the messages are expected in the
    // order of this list.
    const juce::StringArray presetList { "Drums/Jungle Break", "Drums/Tight", "Factory/Jungle",
                                         "Factory/Tight",      "jungle",      "Loose",
                                         "Mine/Loose Kit" };
} // namespace

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores only.
struct PresetNameCase
{
    const char* label;
    const char* typed;
    const char* found; // empty: refused
    const char* expectedWords;
};

class PresetName : public ::testing::TestWithParam<PresetNameCase>
{};

TEST_P (PresetName, FindsTheOnePresetMeantOrSaysWhyNot)
{
    render::Problem problem;
    const auto found = render::resolvePresetName (presetList, GetParam().typed, problem);
    EXPECT_EQ (found, juce::String (GetParam().found));
    EXPECT_TRUE (problem.text.contains (GetParam().expectedWords)) << problem.text;
    // A refused name is a usage error, exit code 2. After a success the code must still be 1, the
    // value an untouched Problem holds.
    EXPECT_EQ (problem.exitCode, problem.failed() ? 2 : 1);
}

// The cases fix an order of matching: the exact name wins, then the whole name in any case, then
// the last part alone if just one preset has it. So "jungle" finds the preset of that name and not
// "Factory/Jungle", while "tight" is refused because two presets end in it. A mere piece of a
// name, such as "jungle b", never loads anything; it only brings up suggestions. A path with ".."
// is not resolved to the preset it would lead to.
INSTANTIATE_TEST_SUITE_P (
    Names, PresetName,
    ::testing::Values (
        PresetNameCase { "ExactName", "Factory/Jungle", "Factory/Jungle", "" },
        PresetNameCase { "ExactNameBeatsOtherCases", "jungle", "jungle", "" },
        PresetNameCase { "AnyCase", "factory/jungle", "Factory/Jungle", "" },
        PresetNameCase { "LastPart", "loose kit", "Mine/Loose Kit", "" },
        PresetNameCase { "AmbiguousLastPart", "tight", "",
                         "the preset name 'tight' is ambiguous: Drums/Tight, Factory/Tight" },
        PresetNameCase { "NoPartialWords", "Jung", "", "unknown preset 'Jung'" },
        PresetNameCase { "PartOfANameListsTheCandidates", "jungle b", "",
                         "unknown preset 'jungle b'; did you mean Drums/Jungle Break?" },
        PresetNameCase { "ManyCandidates", "jung", "", "did you mean Drums/Jungle Break, Factory/Jungle, jungle?" },
        PresetNameCase { "NoCandidates", "Gabber", "", "unknown preset 'Gabber' (see 'thrumwell-render presets')" },
        PresetNameCase { "NoPathOutside", "../Factory/Jungle", "", "unknown preset" }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (PresetOption, AnUnknownNameListsTheFactoryPresetsThatHoldIt)
{
    const auto folder = freshFolder ("preset-candidates");
    // These names need the factory presets themselves: two contain "Synthwave" and one contains
    // "808", and even a single candidate is only suggested, not loaded.
    for (const auto& [typed, expected] :
         { std::pair<const char*, const char*> { "Synthwave",
                                                 "unknown preset 'Synthwave'; did you mean Factory/Synthwave "
                                                 "84, Factory/Synthwave Night Drive?" },
           std::pair<const char*, const char*> { "808", "unknown preset '808'; did you mean Factory/808 Machine?" } })
    {
        const auto run = runTool ({ "demo", "-o", folder.getChildFile ("x.wav").getFullPathName(), "--preset", typed });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.err.contains (expected)) << run.err;
    }
}

TEST (PresetOption, LoadsAPresetByItsLastNameOrAFileByItsPath)
{
    // The same change written as a user preset and as a file outside the presets folder.
    KitProcessor source;
    auto* decay = source.state.getParameter ("kickDecay");
    decay->setValueNotifyingHost (decay->convertTo0to1 (1200.0f));
    const auto xml = source.state.copyState().createXml()->toString();

    const auto preset = source.presetManager.presetsFolder().getChildFile ("Long Kicks/Boom.twpreset");
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE (preset.replaceWithText (xml));
    const auto folder = freshFolder ("preset-option");
    const auto outside = folder.getChildFile ("Elsewhere.twpreset");
    ASSERT_TRUE (outside.replaceWithText (xml));

    // "boom" tests the match by last part in any case, as the preset is "Long Kicks/Boom"; the
    // full path tests loading a file that is not in the presets folder.
    for (const auto& typed : { juce::String ("boom"), outside.getFullPathName() })
    {
        const auto out = folder.getChildFile ("kits");
        // Removed before each round, so that a file from the first can't satisfy the second.
        out.deleteRecursively();
        const auto run = runTool ({ "oneshots", "-o", out.getFullPathName(), "--preset", typed });
        ASSERT_EQ (run.exitCode, 0) << run.err;

        // Named after the preset, with its long kick.
        const auto name = typed == "boom" ? juce::String ("Boom") : juce::String ("Elsewhere");
        const auto kick = readWav (out.getChildFile (name + " - Kick.wav"));
        ASSERT_TRUE (kick.ok) << typed;
        // The length shows that the decay of 1200 arrived, since source was given the same value
        // above.
        EXPECT_EQ (kick.audio.getNumSamples(), source.renderOffline (0, true, 44100.0, 12.0).getNumSamples()) << typed;
    }

    // Takes the test's preset out of the shared folder again, so that later runs listing all
    // presets don't find it.
    preset.getParentDirectory().deleteRecursively();
}
