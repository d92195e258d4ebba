#include "ToolTestHelpers.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    /** Placeholders in a case's arguments: {dir} is the case's own folder, {mid} a valid
        one-note MIDI file in its inputs folder. */
    juce::StringArray expand (const char* line, const juce::File& folder, const juce::File& midi)
    {
        auto arguments = juce::StringArray::fromTokens (line, "|", "");
        for (auto& argument : arguments)
            argument = argument.replace ("{dir}", folder.getFullPathName()).replace ("{mid}", midi.getFullPathName());
        return arguments;
    }
} // namespace

struct BadInput
{
    const char* label;
    const char* arguments; // separated by "|"
    const char* expectedWords;
};

class ToolRejects : public ::testing::TestWithParam<BadInput>
{};

TEST_P (ToolRejects, WithOneLineOnStderrAndLeavesNoFileBehind)
{
    const auto folder = freshFolder (GetParam().label);
    const auto inputs = folder.getChildFile ("inputs");
    inputs.createDirectory();

    const auto midi = writeMidiFile (inputs.getChildFile ("one.mid"), { { 0, 36, 100, 240 } });
    inputs.getChildFile ("empty.mid").create();
    inputs.getChildFile ("corrupt.mid").replaceWithText ("MThd this is not really a MIDI file at all");
    writeMidiFile (inputs.getChildFile ("silent.mid"), {}, { { 0, 100.0 } });
    inputs.getChildFile ("garbage.state").replaceWithText ("<Another><PARAM id=\"kickTune\" value=\"40\"/></Another>");
    inputs.getChildFile ("file.txt").replaceWithText ("in the way");
    folder.getChildFile ("existing-folder").createDirectory();

    const auto before = filesIn (folder);
    const auto inputsBefore = filesIn (inputs);

    const auto run = runTool (expand (GetParam().arguments, folder, midi));

    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.err.startsWith ("thrumwell-render: ")) << run.err;
    EXPECT_TRUE (run.err.contains (GetParam().expectedWords)) << run.err;
    EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << "one line only: " << run.err;
    EXPECT_TRUE (run.out.isEmpty()) << run.out;

    EXPECT_EQ (filesIn (folder), before);
    EXPECT_EQ (filesIn (inputs), inputsBefore);
    EXPECT_TRUE (filesIn (folder.getChildFile ("existing-folder")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ToolRejects,
    ::testing::Values (
        BadInput { "MissingMidiFile", "midi|{dir}/inputs/none.mid|-o|{dir}/out.wav", "MIDI file not found" },
        BadInput { "EmptyMidiFile", "midi|{dir}/inputs/empty.mid|-o|{dir}/out.wav", "MIDI file is empty" },
        BadInput { "CorruptMidiFile", "midi|{dir}/inputs/corrupt.mid|-o|{dir}/out.wav",
                   "not a valid Standard MIDI File" },
        BadInput { "MidiFileWithoutNotes", "midi|{dir}/inputs/silent.mid|-o|{dir}/out.wav", "MIDI file has no notes" },
        BadInput { "UnknownPreset", "demo|-o|{dir}/out.wav|--preset|Factory/Nothing",
                   "unknown preset 'Factory/Nothing'" },
        BadInput { "PresetOutsideTheFolder", "demo|-o|{dir}/out.wav|--preset|../../../etc/passwd", "unknown preset" },
        BadInput { "UnknownParameter", "midi|{mid}|-o|{dir}/out.wav|--set|kickPunchiness=3",
                   "unknown parameter ID 'kickPunchiness'" },
        BadInput { "ValueOutOfRange", "midi|{mid}|-o|{dir}/out.wav|--set|kickTune=500", "500 Hz is out of range" },
        BadInput { "OutputIsAFolder", "midi|{mid}|-o|{dir}/existing-folder", "it is a folder" },
        BadInput { "OutputFolderMissing", "demo|-o|{dir}/missing/out.wav", "does not exist" },
        BadInput { "OutputInsideAFile", "demo|-o|{dir}/inputs/file.txt/out.wav", "does not exist" },
        BadInput { "StemsFolderIsAFile", "midi|{mid}|--stems|{dir}/inputs/file.txt", "cannot create the folder" },
        BadInput { "MixDroppedWhenStemsFail", "midi|{mid}|-o|{dir}/out.wav|--stems|{dir}/inputs/file.txt",
                   "cannot create the folder" },
        BadInput { "OneShotFolderIsAFile", "oneshots|-o|{dir}/inputs/file.txt", "cannot create the folder" },
        BadInput { "MissingStateFile", "demo|-o|{dir}/out.wav|--state|{dir}/inputs/none.state",
                   "state file not found" },
        BadInput { "ForeignStateFile", "demo|-o|{dir}/out.wav|--state|{dir}/inputs/garbage.state",
                   "not a Thrumwell state" },
        BadInput { "BadCommandLine", "midi|{mid}|-o|{dir}/out.wav|--bits|8", "--bits must be" }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });
