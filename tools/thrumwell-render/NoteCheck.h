#pragma once

#include "MidiInput.h"

class KitProcessor;

namespace render
{
    /** Empty when at least one note-on of the events plays a sound of the processor's kit
        (through its Keys range or note map, to a pad that is not muted). Otherwise one line
        that names the notes the events hold and the notes the kit plays; source names the
        events ("the file x.mid"). */
    juce::String describeUnplayedNotes (KitProcessor& processor, const EventList& events, const juce::String& source);

    /** Note numbers as a short list with ranges: "35-40, 42, 44, 46". */
    juce::String noteList (const juce::Array<int>& sortedNotes);
} // namespace render
