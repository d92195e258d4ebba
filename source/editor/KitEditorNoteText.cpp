#include "KitEditor.h"

#include "NoteText.h"

juce::String KitEditor::noteLabel (int note) { return NoteText::noteLabel (note); }

juce::String KitEditor::padNoteSummary (int sound) const { return NoteText::padNoteSummary (processor, sound); }

juce::String KitEditor::formatNoteList (const juce::Array<int>& notes, int limit)
{
    return NoteText::formatNoteList (notes, limit);
}
