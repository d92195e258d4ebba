/*
 * Checks what happens to notes the kit has no sound for: they are counted and named on stderr, or
 * played by another sound through --map. A groove with known numbers of kicks, rides and crashes
 * goes through the tool, and mapped and unmapped renders are compared sample by sample over a
 * stretch where just the rides differ. The last test calls the name functions directly, without
 * rendering.
 */
#include "DrumNotes.h"
#include "ToolTestHelpers.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    /** Kicks, rides and crashes on the drum channel: the kit has sounds only for the kicks. */
    juce::File grooveWithCymbals (const juce::File& folder)
    {
        std::vector<Note> notes;
        // Three kicks 480 ticks apart, five rides 240 ticks apart and one crash make 9 notes, 6 of
        // them without a sound. The expected messages depend on these counts.
        for (int i = 0; i < 3; ++i)
            notes.push_back ({ i * 480, 36, 100, 120 });
        for (int i = 0; i < 5; ++i)
            notes.push_back ({ i * 240, 51, 90, 120 });
        notes.push_back ({ 0, 49, 110, 120 });
        return writeMidiFile (folder.getChildFile ("cymbals.mid"), notes);
    }

    /** The largest difference between two renders over [start, end). */
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int end)
    {
        float largest = 0.0f;
        // Limits both loops to what the two buffers share, since a mapped sound could make one
        // render longer. Samples beyond the shorter buffer are not compared, and an empty range
        // gives 0.
        for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
            for (int i = start; i < juce::jmin (end, a.getNumSamples(), b.getNumSamples()); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return largest;
    }
} // namespace

TEST (LeftOutNotes, AreCountedInOneLineWithTheirGeneralMidiNames)
{
    const auto folder = freshFolder ("left-out");
    const auto midi = grooveWithCymbals (folder);
    const auto run = runTool ({ "midi", path (midi), "-o", path (folder.getChildFile ("out.wav")), "--tail", "0.1" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "thrumwell-render: left out 6 of 9 notes: 51 ride x 5, 49 crash x 1 (the kit has no sound "
                        "for them; --map NOTE=SOUND plays them)\n");
}

TEST (LeftOutNotes, GoToTheSoundThatMapNames)
{
    const auto folder = freshFolder ("left-out-mapped");
    const auto midi = grooveWithCymbals (folder);
    const auto render = [&] (const juce::StringArray& maps)
    {
        // Each call writes the same out.wav, so the audio is read back before the next call
        // replaces it. The fixed seed keeps the kicks identical, which leaves the mapping as the
        // cause of any difference.
        juce::StringArray arguments { "midi",   path (midi), "-o",     path (folder.getChildFile ("out.wav")),
                                      "--tail", "0.1",       "--seed", "7" };
        arguments.addArray (maps);
        auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return std::make_pair (run.err, readWav (folder.getChildFile ("out.wav")).audio);
    };

    const auto [unmappedText, unmapped] = render ({});
    // Mixes the accepted forms: a note by name and by number, a sound with a space and capitals or
    // with a hyphen. With both cymbals mapped nothing is left out, so stderr must be empty.
    const auto [byNameText, byName] = render ({ "--map", "ride=Closed Hat", "--map", "49=open-hat" });
    EXPECT_TRUE (byNameText.isEmpty()) << byNameText;
    // The rides, one every 0.125 s, add a hat to the kicks (the same seed draws the same kicks).
    const auto secondRide = (int) (0.125 * 44100.0);
    EXPECT_GT (largestDifference (unmapped, byName, secondRide, secondRide + 2000), 0.01f);

    // A sound named by a note that plays it, and a left-out note still named.
    const auto [byNoteText, byNote] = render ({ "--map", "51=42" });
    EXPECT_TRUE (byNoteText.contains ("left out 1 of 9 notes: 49 crash x 1")) << byNoteText;
    EXPECT_GT (largestDifference (unmapped, byNote, secondRide, secondRide + 2000), 0.01f);
}

TEST (LeftOutNotes, AFileOfOnlyUnmappedNotesPlaysOnceMapped)
{
    const auto folder = freshFolder ("only-rides");
    const auto midi = writeMidiFile (folder.getChildFile ("ride.mid"), { { 0, 51, 100, 120 } });
    const auto out = folder.getChildFile ("ride.wav");
    // With nothing playable the tool must fail with exit code 1. The same file then succeeds once
    // its one note has a sound.
    EXPECT_EQ (runTool ({ "midi", path (midi), "-o", path (out) }).exitCode, 1);
    const auto run = runTool ({ "midi", path (midi), "-o", path (out), "--map", "51=Snare", "--tail", "0.1" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_GT (peak (readWav (out).audio, 0, 2000), 0.01f);
}

TEST (DrumNoteNames, ReadNumbersAndGeneralMidiNamesInAnySpelling)
{
    EXPECT_EQ (render::drumNoteName (51), "ride");
    EXPECT_EQ (render::drumNoteName (82), "shaker");
    // Notes 26 and 88 have no name here and give an empty string, not an error.
    EXPECT_EQ (render::drumNoteName (26), "");
    EXPECT_EQ (render::drumNoteName (88), "");
    // Case, spaces and hyphens make no difference to a name, as this and the next line show.
    EXPECT_EQ (render::parseDrumNote ("Low-Floor Tom"), std::optional<int> (41));
    EXPECT_EQ (render::parseDrumNote ("closedhihat"), std::optional<int> (42));
    // 127 is the highest MIDI note, so 128 is refused. Fractions, unknown names and empty text
    // also give no value instead of a nearby note.
    EXPECT_EQ (render::parseDrumNote ("127"), std::optional<int> (127));
    EXPECT_EQ (render::parseDrumNote ("128"), std::nullopt);
    EXPECT_EQ (render::parseDrumNote ("4.5"), std::nullopt);
    EXPECT_EQ (render::parseDrumNote ("gong"), std::nullopt);
    EXPECT_EQ (render::parseDrumNote (""), std::nullopt);
}
