#include "editor/NoteText.h"

#include "processor/KitProcessor.h"

namespace NoteText
{
    juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); }

    juce::String flNoteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 5); }

    juce::String noteLabel (int note)
    {
        return noteName (note) + juce::String (juce::CharPointer_UTF8 ("   \xc2\xb7   FL ")) + flNoteName (note);
    }

    juce::String padNoteSummary (const KitProcessor& processor, int sound)
    {
        if (sound >= 0 && sound == processor.getKeysPad())
        {
            const auto low = processor.getKeysLow();
            const auto high = processor.getKeysHigh();
            return "Keys " + noteName (juce::jmin (low, high)) + " - " + noteName (juce::jmax (low, high));
        }

        const auto notes = processor.notesForSound (sound);
        if (notes.isEmpty())
            return "No notes";

        const auto& pads = processor.kit().pads;
        const auto defaultNote =
            juce::isPositiveAndBelow (sound, (int) pads.size()) ? pads[(size_t) sound].defaultNote : -1;
        const auto shown = notes.contains (defaultNote) ? defaultNote : notes.getFirst();

        auto text = noteLabel (shown);
        if (notes.size() > 1)
            text << "   +" << (notes.size() - 1);
        return text;
    }

    juce::String formatNoteList (const juce::Array<int>& notes, int limit)
    {
        if (notes.isEmpty())
            return "(no notes)";

        const auto shown = juce::jlimit (0, notes.size(), limit);
        juce::StringArray names;
        for (int i = 0; i < shown; ++i)
            names.add (noteName (notes[i]));

        auto text = names.joinIntoString (", ");
        if (notes.size() > shown)
            text << " and " << (notes.size() - shown) << " more";
        return text;
    }
} // namespace NoteText
