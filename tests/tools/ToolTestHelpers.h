#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

/** Shared helpers for the renderer's tests: running the tool in-process, reading back what it
    wrote, and writing small MIDI files. */
namespace tool_test
{
    struct ToolRun
    {
        int exitCode = -1;
        juce::String out, err;
        std::string outBytes; // standard output as written (a WAV with "-o -")
    };

    /** Runs thrumwell-render with the given arguments (split on spaces unless given as an array). */
    ToolRun runTool (const juce::StringArray& arguments);

    struct WavContents
    {
        bool ok = false;
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool isFloat = false;
    };

    WavContents readWav (const juce::File& file);
    WavContents readWav (const std::string& bytes);

    struct Note
    {
        int tick = 0;
        int note = 36;
        int velocity = 100;
        int lengthTicks = 120;
        int track = 0;
        int channel = 10;
    };

    struct Tempo
    {
        int tick = 0;
        double bpm = 120.0;
    };

    /** Writes a type-1 Standard MIDI File at 960 ticks per quarter note. Every track ends
        with its last event, or at endTick when that is later. */
    juce::File writeMidiFile (const juce::File& file, const std::vector<Note>& notes,
                              const std::vector<Tempo>& tempi = {}, int endTick = 0);

    /** The bytes of a Standard MIDI File put together by hand, for files that the JUCE
        writer would never make: a header chunk and one "MTrk" chunk per track. */
    std::vector<juce::uint8> midiFileBytes (int format, int division,
                                            const std::vector<std::vector<juce::uint8>>& tracks);

    /** A track's bytes: a kick (note 36 on channel 10) at tick 0 and a snare (38) 96 ticks
        later, each 48 ticks long, then End-of-Track. */
    std::vector<juce::uint8> twoHitTrack();

    juce::File writeBytes (const juce::File& file, const std::vector<juce::uint8>& bytes);

    /** A new empty folder inside the test's temporary home. */
    juce::File freshFolder (const juce::String& name);

    /** Peak magnitude over channels and the sample range [start, end). */
    float peak (const juce::AudioBuffer<float>& audio, int start, int end);

    /** Files in a folder, hidden ones included (so left-over temporary files show up). */
    juce::StringArray filesIn (const juce::File& folder);
} // namespace tool_test
