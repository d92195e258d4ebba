#pragma once

#include "MidiInput.h"
#include "Problem.h"

#include <optional>

class KitProcessor;

namespace render
{
    /** The General MIDI (Level 2) percussion name of a note, short and in lower case ("ride",
        "crash", "low floor tom"); empty outside 27..87. */
    juce::String drumNoteName (int note);

    /** A note typed by number (0..127) or by its General MIDI percussion name, in any case,
        with spaces, hyphens or nothing between the words ("ride", "Low-Floor-Tom"). */
    std::optional<int> parseDrumNote (const juce::String& text);

    /** One line about the note-ons that play no sound because the kit has none mapped to
        their note: "left out 412 of 1,302 notes: 51 ride x 272, 49 crash x 40, ..." Notes of
        muted sounds are silent on purpose and not counted. Empty when every note plays. */
    juce::String describeLeftOutNotes (KitProcessor& processor, const EventList& events);

    /** Applies every --map NOTE=SOUND to the processor's note map: NOTE by number or name
        (parseDrumNote), SOUND by the name of a sound or by a note, whose entry is copied. */
    Problem applyNoteMappings (KitProcessor& processor, const std::vector<juce::String>& mappings);
} // namespace render
