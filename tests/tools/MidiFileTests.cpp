/*
 * Renders small MIDI files and checks which notes sound, when they sound and what the tool says on
 * stderr. The two fixtures write their MIDI file in SetUp, and their render methods run the tool
 * on it, check the exit code and hand back the decoded audio. Damaged files go through one shared
 * test body, fed from a table that pairs a change to the bytes with the exact warning expected.
 * Note times are checked by calling the reader directly, which gives sample positions instead of
 * sound. The loop test looks for the looped bar inside a long render of the same bar repeated.
 */
#include "MidiInput.h"
#include "ToolTestHelpers.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    constexpr double rate = 44100.0;

    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    float peakBetween (const juce::AudioBuffer<float>& audio, double startSeconds, double endSeconds)
    {
        // Seconds become sample indexes by truncation: 0.05 s is sample 2205 at 44100 Hz. The
        // renders must therefore have that same rate.
        return peak (audio, (int) (startSeconds * rate), (int) (endSeconds * rate));
    }

    // Keeps note-ons as pairs of sample position and key, in list order. The tests compare the
    // whole vector, so an extra, missing or reordered hit fails as well.
    std::vector<std::pair<juce::int64, int>> noteOns (const render::EventList& list)
    {
        std::vector<std::pair<juce::int64, int>> found;
        for (const auto& event : list.events)
            if (event.message.isNoteOn())
                found.emplace_back (event.sample, event.message.getNoteNumber());
        return found;
    }
} // namespace

//==============================================================================
class DrumChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Times are in ticks of 960 to the beat, which at 120 BPM is 1920 ticks a second: tick
        // 3840 is 2 s and tick 5760 is 3 s. The last two numbers of each note are its track and
        // its channel.
        folder = freshFolder ("drum-channel");
        // Drums on channel 10 at 0 s and 2 s, a bass on channel 2 at 1 s and 3 s whose notes
        // the kit would play as a kick and a snare. Short dry sounds, so each hit stands alone.
        midi = writeMidiFile (folder.getChildFile ("song.mid"), { { 0, 36, 110, 240, 0, 10 },
                                                                  { 3840, 38, 110, 240, 0, 10 },
                                                                  { 1920, 36, 110, 240, 1, 2 },
                                                                  { 5760, 40, 110, 240, 1, 2 } });
    }

    juce::AudioBuffer<float> render (const juce::StringArray& extra, juce::String& err)
    {
        const auto file = folder.getChildFile ("song.wav");
        juce::StringArray arguments { "midi",   path (midi),
                                      "-o",     path (file),
                                      "--bits", "32f",
                                      "--tail", "0.5",
                                      "--set",  "kickDecay=20",
                                      "--set",  "kickHold=0",
                                      "--set",  "kickSubLength=50",
                                      "--set",  "snareDecay=40",
                                      "--set",  "snareBody=20",
                                      "--set",  "kickSpace=0",
                                      "--set",  "snareSpace=0" };
        arguments.addArray (extra);
        const auto run = runTool (arguments);
        // This has to be an EXPECT, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns audio. A failed run is reported and the method
        // carries on.
        EXPECT_EQ (run.exitCode, 0) << run.err;
        err = run.err;
        return readWav (file).audio;
    }

    juce::File folder, midi;
};

TEST_F (DrumChannel, ByDefaultOnlyTheDrumChannelPlaysAndTheToolSaysSo)
{
    juce::String err;
    const auto audio = render ({}, err);
    EXPECT_EQ (err, "thrumwell-render: playing MIDI channel 10 (drums); --channel all plays every channel\n");

    EXPECT_GT (peakBetween (audio, 0.0, 0.05), 0.05f);
    EXPECT_GT (peakBetween (audio, 2.0, 2.05), 0.05f);
    // The silent windows start well after the drum hits at 0 s and 2 s, so their short tails have
    // died away, and they span the bass notes at 1 s and 3 s. The limit of 0.0001 is -80 dB.
    EXPECT_LT (peakBetween (audio, 0.9, 1.9), 1.0e-4f) << "the bass played a kick";
    EXPECT_LT (peakBetween (audio, 2.9, 3.5), 1.0e-4f) << "the bass played a snare";
}

TEST_F (DrumChannel, ChannelAllPlaysEveryChannelAndChannelTwoOnlyTheBass)
{
    juce::String err;
    const auto all = render ({ "--channel", "all" }, err);
    EXPECT_TRUE (err.isEmpty()) << err;
    for (const auto start : { 0.0, 1.0, 2.0, 3.0 })
        EXPECT_GT (peakBetween (all, start, start + 0.05), 0.05f) << start;

    // This overwrites both err and song.wav from the render above. That is fine here because the
    // first render's audio is already in memory and its message has been checked.
    const auto bass = render ({ "--channel", "2" }, err);
    EXPECT_TRUE (err.isEmpty()) << err;
    EXPECT_LT (peakBetween (bass, 0.0, 0.9), 1.0e-4f);
    EXPECT_GT (peakBetween (bass, 1.0, 1.05), 0.05f);
    EXPECT_LT (peakBetween (bass, 1.9, 2.9), 1.0e-4f);
    EXPECT_GT (peakBetween (bass, 3.0, 3.05), 0.05f);
}

TEST (MidiChannels, AFileWithoutDrumNotesPlaysEveryChannelAndSaysSoInOneLine)
{
    const auto folder = freshFolder ("no-drum-channel");
    // The one note is on channel 1, so choosing channel 10 by default would leave nothing to play.
    const auto midi = writeMidiFile (folder.getChildFile ("kit.mid"), { { 0, 36, 110, 240, 0, 1 } });
    const auto run = runTool ({ "midi", path (midi), "-o", path (folder.getChildFile ("kit.wav")), "--tail", "0.1" });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.err, "thrumwell-render: kit.mid has no notes on MIDI channel 10 (drums), so every channel plays; "
                        "--channel N plays only one\n");
    EXPECT_GT (peak (readWav (folder.getChildFile ("kit.wav")).audio, 0, 2000), 0.05f);
}

//==============================================================================
struct Damage
{
    // Used as a folder name and as the gtest case name, so it must be unique and made of letters,
    // digits or underscores.
    const char* label;
    // Gets the bytes of a sound one-track file and returns the damaged ones. A case that needs
    // another layout ignores its argument and builds its own file.
    std::function<std::vector<juce::uint8> (std::vector<juce::uint8>)> apply;
    const char* warning; // empty: read without a word
};

class DamagedMidiFile : public ::testing::TestWithParam<Damage>
{};

TEST_P (DamagedMidiFile, RendersAsPlayersPlayItWithAOneLineWarning)
{
    const auto folder = freshFolder (juce::String ("damaged-") + GetParam().label);
    // Format 1 with 96 ticks to the beat. The file is 42 bytes long: a 14-byte header chunk, 8
    // bytes of track ID and length, and 20 bytes of events. The byte offsets in the warnings below
    // follow from this.
    const auto file =
        writeBytes (folder.getChildFile ("damaged.mid"), GetParam().apply (midiFileBytes (1, 96, { twoHitTrack() })));
    const auto wav = folder.getChildFile ("damaged.wav");

    const auto run = runTool ({ "midi", path (file), "-o", path (wav), "--tail", "0.2" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const juce::String expected (GetParam().warning);
    if (expected.isEmpty())
        EXPECT_TRUE (run.err.isEmpty()) << run.err;
    else
        EXPECT_EQ (run.err, "thrumwell-render: warning: " + path (file) + ": " + expected + "\n");

    // Both hits are there: the kick at 0 s and the snare half a beat later at 120 BPM.
    render::EventList events;
    // The file is read again without the tool, to check exact positions. The snare comes 96 ticks
    // after the kick, which is 0.5 s or 22050 samples, and the damage must not shift it.
    ASSERT_TRUE (render::readMidiFile (file, rate, events).isEmpty());
    EXPECT_EQ (noteOns (events), (std::vector<std::pair<juce::int64, int>> { { 0, 36 }, { 22050, 38 } }));

    const auto audio = readWav (wav).audio;
    EXPECT_GT (peakBetween (audio, 0.0, 0.02), 0.05f);
    EXPECT_GT (peakBetween (audio, 0.5, 0.52), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (
    Damages, DamagedMidiFile,
    ::testing::Values (
        Damage { "StrayByteAfterTheLastTrack",
                 [] (auto bytes)
                 {
                     // The undamaged file fills bytes 0 to 41, so the extra byte is number 42,
                     // counting from zero.
                     bytes.push_back (0);
                     return bytes;
                 },
                 "ignored 1 byte after the last track (from byte 42)" },
        Damage { "LastByteMissing",
                 [] (auto bytes)
                 {
                     bytes.pop_back();
                     return bytes;
                 },
                 "track 1 (byte 14) claims 20 bytes, but the file ends 19 bytes later; read what is there" },
        Damage { "HeaderCountsMoreTracks",
                 [] (auto bytes)
                 {
                     // Bytes 10 and 11 hold the track count, high byte first. Changing the low one
                     // makes the header claim 3 while one track chunk follows.
                     bytes[11] = 3;
                     return bytes;
                 },
                 "the header announces 3 tracks (byte 10), the file holds 1 track; read all of them" },
        Damage { "FormatZeroWithTwoTracks",
                 [] (auto)
                 {
                     auto twice = midiFileBytes (0, 96, { twoHitTrack(), {} });
                     twice[11] = 1;
                     return twice;
                 },
                 "the header announces 1 track (byte 10), the file holds 2 tracks; read all of them" },
        Damage { "StrayBytesBetweenTracks",
                 [] (auto)
                 {
                     // The kick on track 1, two stray bytes, then the snare on track 2.
                     auto track = twoHitTrack();
                     const std::vector<juce::uint8> kick (track.begin(), track.begin() + 8);
                     // On a track of its own the snare counts its wait from time zero, so its
                     // delta must be the full 0x60 = 96 ticks. The original delta, at index 8,
                     // counts from the event before it and is left out by copying from index 9.
                     std::vector<juce::uint8> snare { 0x60 };
                     snare.insert (snare.end(), track.begin() + 9, track.end());
                     auto kickBytes = kick;
                     // Cutting the track after 8 bytes drops its ending, so an End-of-Track event
                     // (ff 2f 00 with a delta of zero) is added.
                     kickBytes.insert (kickBytes.end(), { 0x00, 0xff, 0x2f, 0x00 });
                     auto bytes = midiFileBytes (1, 96, { kickBytes, snare });
                     // The first track ends at 14 + 8 + 12 = 34, the offset named in the warning.
                     // The two stray bytes go there, which moves track 2 to byte 36.
                     bytes.insert (bytes.begin() + 14 + 8 + (std::ptrdiff_t) kickBytes.size(), { 0x0a, 0x0a });
                     return bytes;
                 },
                 "skipped 2 bytes before track 2 (from byte 34)" },
        Damage { "UnknownChunkBeforeTheTrack",
                 [] (auto bytes)
                 {
                     // A well-formed chunk with an unfamiliar ID: four letters, a big-endian
                     // length of 2 and two data bytes. The length lets a reader step over it, so
                     // no warning is expected.
                     const std::vector<juce::uint8> chunk { 'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2 };
                     bytes.insert (bytes.begin() + 14, chunk.begin(), chunk.end());
                     return bytes;
                 },
                 "" },
        Damage { "LongerHeader",
                 [] (auto bytes)
                 {
                     // Byte 7 is the low byte of the header length, normally 6. With 8 announced
                     // and two bytes added, the track starts at byte 16, and a reader that assumes
                     // 14 would miss it.
                     bytes[7] = 8;
                     bytes.insert (bytes.begin() + 14, { 0, 0 });
                     return bytes;
                 },
                 "" },
        Damage { "KeyAndVelocityBytesWithTheTopBitSet",
                 [] (auto)
                 {
                     // Before any note the kit plays: a key of 164 (36 with a flipped bit), then
                     // a velocity of 228 on running status.
                     std::vector<juce::uint8> track { 0x00, 0x99, 0xa4, 100, 0x00, 38, 0xe4 };
                     const auto hits = twoHitTrack();
                     track.insert (track.end(), hits.begin(), hits.end());
                     return midiFileBytes (1, 96, { track });
                 },
                 "skipped 2 events with a data byte of 128 or more, which MIDI does not allow; the first at 0.000 s" },
        Damage { "RiffMidiWrapper",
                 [] (auto bytes)
                 {
                     std::vector<juce::uint8> riff { 'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                                     'R', 'M', 'I', 'D', 'd', 'a', 't', 'a' };
                     // RIFF sizes are little-endian, unlike the lengths inside a MIDI file, so the
                     // low byte goes first: 42 bytes become 2a 00 00 00. The outer RIFF size stays
                     // zero, and the case still expects no warning.
                     for (int shift = 0; shift < 32; shift += 8)
                         riff.push_back ((juce::uint8) (bytes.size() >> shift));
                     riff.insert (riff.end(), bytes.begin(), bytes.end());
                     return riff;
                 },
                 "" }),
    [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (MidiTiming, SmpteTimeCountsFramesAndTicks)
{
    // 25 frames of 40 ticks: 1000 ticks a second, so the snare at tick 96 sounds at 96 ms.
    const auto bytes = midiFileBytes (1, (0x100 - 25) << 8 | 40, { twoHitTrack() });
    render::EventList events;
    // Reads from memory, with the name passed separately. The expected snare position is 0.096 x
    // 44100 = 4233.6, rounded to sample 4234, so a reader that truncates would be one sample off.
    ASSERT_TRUE (render::readMidiData (bytes.data(), bytes.size(), "smpte.mid", rate, events).isEmpty());
    EXPECT_EQ (noteOns (events), (std::vector<std::pair<juce::int64, int>> {
                                     { 0, 36 }, { (juce::int64) std::llround (0.096 * rate), 38 } }));
}

//==============================================================================
class LoopRender : public ::testing::Test
{
protected:
    // One bar at 120 BPM (2 s, End-of-Track at tick 3840): a long kick on every beat, each
    // cutting the one before; a closed hat on the first beat that chokes the open hat of the
    // last eighth when the bar comes round; and a snare exactly at End-of-Track, which belongs
    // to the next pass. The reverb is on and the output hot enough for the clipper to work.
    static std::vector<Note> bar (int passes)
    {
        std::vector<Note> notes;
        for (int pass = 0; pass < passes; ++pass)
        {
            // Pass 1 starts at tick 3840, which is also where pass 0 put its closing snare. In a
            // long file that snare therefore lands on the first beat of the next bar, just as it
            // should in the loop.
            const auto start = pass * barTicks;
            for (int beat = 0; beat < 4; ++beat)
                notes.push_back ({ start + beat * 960, 36, 120, 240 });
            notes.push_back ({ start, 42, 100, 120 });
            notes.push_back ({ start + 3360, 46, 110, 240 });
            notes.push_back ({ start + barTicks, 38, 120, 0 });
        }
        return notes;
    }

    void SetUp() override
    {
        folder = freshFolder ("loop");
        // The last argument sets End-of-Track explicitly, because that event, not the last note,
        // decides how long the loop is.
        midi = writeMidiFile (folder.getChildFile ("bar.mid"), bar (1), {}, barTicks);
    }

    juce::AudioBuffer<float> render (const juce::File& input, const juce::String& name, const juce::StringArray& extra,
                                     juce::String* err = nullptr)
    {
        const auto file = folder.getChildFile (name);
        // Both renders of the loop test share this seed and these settings. Without the same seed
        // their random draws would differ and no pass could match. 32-bit float keeps the samples
        // fine enough for the comparison.
        juce::StringArray arguments { "midi", path (input), "-o", path (file), "--bits", "32f", "--seed", "11" };
        for (const auto* setting :
             { "kickDecay=2500", "output=6", "hatOpenDecay=1200", "hatSpace=40", "kickSpace=30", "kickLiving=0",
               "snareLiving=0", "clapLiving=0", "hatLiving=0", "openHatLiving=0" })
            arguments.addArray ({ "--set", setting });
        arguments.addArray (extra);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        if (err != nullptr)
            *err = run.err;
        const auto wav = readWav (file);
        EXPECT_TRUE (wav.ok);
        return wav.audio;
    }

    static constexpr int barTicks = 3840;
    // One bar in samples: 2 s x 44100. It has to be changed together with barTicks or the tempo.
    static constexpr int loopLength = 88200;
    juce::File folder, midi;
};

TEST_F (LoopRender, IsThePassOfThePatternPlayedRoundAndRound)
{
    juce::String err;
    const auto loop = render (midi, "loop.wav", { "--loop" }, &err);
    ASSERT_EQ (loop.getNumSamples(), loopLength) << "the note at End-of-Track made it longer";

    // The same bar written out eight times, cut at its End-of-Track.
    constexpr int passes = 8;
    const auto long_ = writeMidiFile (folder.getChildFile ("eight.mid"), bar (passes), {}, passes * barTicks);
    // A tail of zero ends the file at the last End-of-Track, so the length is exactly 8 x 88200 =
    // 705600 samples and each pass can be found at a multiple of loopLength.
    const auto repeated = render (long_, "eight.wav", { "--tail", "0" });
    ASSERT_EQ (repeated.getNumSamples(), passes * loopLength);

    // Noise and the engine's draws move on from pass to pass, so exactly one pass matches.
    int match = -1;
    // Starts at the largest float so that the first pass normally becomes the first candidate.
    // Each pass is then judged by its single worst sample on either channel, so one click is
    // enough to rule it out.
    auto closest = std::numeric_limits<float>::max();
    for (int pass = 0; pass < passes; ++pass)
    {
        auto worst = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < loopLength; ++i)
                worst = juce::jmax (worst, std::abs (loop.getSample (channel, i)
                                                     - repeated.getSample (channel, pass * loopLength + i)));
        if (worst < closest)
        {
            closest = worst;
            match = pass;
        }
    }
    EXPECT_LE (closest, 1.0e-6f) << "closest: pass " << match;
    EXPECT_GE (match, 2) << "the kick's tail reaches two bars on, so two passes come before the kept one";
    EXPECT_LT (match, passes - 1);

    // The master stage shaped it, so nothing reaches full scale, and the warning measured it.
    EXPECT_LT (peak (loop, 0, loopLength), 1.0f);
    // The peak is worked out again from the written file and formatted to three decimals, so the
    // warning must describe the finished loop and not some earlier stage or the passes before it.
    EXPECT_TRUE (err.contains ("peak " + juce::String (peak (loop, 0, loopLength), 3))) << err;
}

TEST_F (LoopRender, WithoutLoopATailOfZeroEndsAtTheEndOfTrackEvent)
{
    // The snare at End-of-Track is left out, not given one sample.
    EXPECT_EQ (render (midi, "cut.wav", { "--tail", "0" }).getNumSamples(), loopLength);
}
