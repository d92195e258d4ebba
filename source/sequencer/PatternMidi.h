#pragma once

#include "sequencer/Pattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The MIDI note each row plays in a pattern's MIDI file; a row without a note (-1) is left out. */
using RowNotes = std::array<int, Pattern::maxRows>;

namespace PatternMidi
{
    /** Ticks per quarter note in the files written here. */
    constexpr int ticksPerQuarter = 960;

    /** How long the clip is, in quarter notes: one bar of 4/4, or the pattern's length when it
        is longer. A shorter pattern repeats until the bar is full. */
    double clipQuarters (const Pattern& pattern) noexcept;

    /** The pattern as a standard MIDI file (type 1): a tempo track with the tempo and 4/4,
        and one track named `trackName` on channel 10 with every step that is on (swing
        included; accents at velocity 127, the rest at the pattern's velocity; chances are
        left to the DAW, every step is written). */
    juce::MidiFile toMidiFile (const Pattern& pattern, const RowNotes& notes, double bpm,
                               const juce::String& trackName);

    /** The file's bytes; empty when it could not be written. */
    juce::MemoryBlock toBytes (const juce::MidiFile& file);
} // namespace PatternMidi
