#include "KitEditor.h"

// Stand-ins of the note texts: plain note names until the pads' own texts arrive.

juce::String KitEditor::noteLabel (int note)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return {};

    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

juce::String KitEditor::padNoteSummary (int sound) const
{
    const auto notes = processor.notesForSound (sound);
    return notes.isEmpty() ? juce::String ("No notes") : noteLabel (notes.getFirst());
}

juce::String KitEditor::formatNoteList (const juce::Array<int>& notes, int limit)
{
    if (notes.isEmpty())
        return "(no notes)";

    juce::StringArray names;
    for (int i = 0; i < juce::jmin (limit, notes.size()); ++i)
        names.add (noteLabel (notes[i]));

    auto text = names.joinIntoString (", ");
    if (notes.size() > limit)
        text << " and " << (notes.size() - limit) << " more";

    return text;
}
