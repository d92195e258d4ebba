#pragma once

#include <juce_core/juce_core.h>

class KitProcessor;

/** The note texts of the pads, their tooltips and the notes popup. Note names have sharps and
    the octave, with middle C (60) as C3; the FL Studio names put it at C5. Message thread only
    (they read the processor's note map and Keys settings). */
namespace NoteText
{
    /** The name of a note, empty outside 0..127. */
    juce::String noteName (int note);

    /** The same note in FL Studio's octave numbering. */
    juce::String flNoteName (int note);

    /** "C1   ·   FL C3" for note 36: both namings, since producers think in either. */
    juce::String noteLabel (int note);

    /** What a pad shows: the Keys range when the sound plays in Keys mode, else its default
        note (or its lowest note when the default is not mapped) with "+N" for further notes,
        or "No notes". */
    juce::String padNoteSummary (const KitProcessor& processor, int sound);

    /** The names of the first `limit` notes, joined with ", ", then " and N more". */
    juce::String formatNoteList (const juce::Array<int>& notes, int limit);
} // namespace NoteText
