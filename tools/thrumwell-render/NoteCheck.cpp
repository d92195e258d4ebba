#include "NoteCheck.h"

#include "processor/KitProcessor.h"

namespace render
{
    namespace
    {
        bool playsASound (KitProcessor& processor, int note)
        {
            const auto entry = processor.resolveNote (note);
            if (! entry.has_value() || ! juce::isPositiveAndBelow (entry->pad, (int) processor.kit().pads.size()))
                return false;

            const auto* muted =
                processor.state.getRawParameterValue (processor.kit().pads[(size_t) entry->pad].muteParamID);
            return muted == nullptr || muted->load() <= 0.5f;
        }
    } // namespace

    juce::String noteList (const juce::Array<int>& notes)
    {
        juce::StringArray parts;
        for (int i = 0; i < notes.size();)
        {
            auto j = i;
            while (j + 1 < notes.size() && notes[j + 1] == notes[j] + 1)
                ++j;
            parts.add (j == i ? juce::String (notes[i]) : juce::String (notes[i]) + "-" + juce::String (notes[j]));
            i = j + 1;
        }
        return parts.joinIntoString (", ");
    }

    juce::String describeUnplayedNotes (KitProcessor& processor, const EventList& events, const juce::String& source)
    {
        std::array<bool, 128> found {};
        for (const auto& event : events.events)
        {
            if (! event.message.isNoteOn())
                continue;

            const auto note = event.message.getNoteNumber();
            if (! juce::isPositiveAndBelow (note, (int) found.size()))
                continue;
            if (playsASound (processor, note))
                return {};
            found[(size_t) note] = true;
        }

        juce::Array<int> inFile, inKit;
        for (int note = 0; note < 128; ++note)
        {
            if (found[(size_t) note])
                inFile.add (note);
            if (playsASound (processor, note))
                inKit.add (note);
        }

        juce::String text;
        text << "no note of " << source << " plays a sound of the kit: ";
        text << (inFile.isEmpty() ? juce::String ("it has no notes") : "it has notes " + noteList (inFile));
        text << (inKit.isEmpty() ? juce::String (", and the kit plays none (every sound is muted or unmapped)")
                                 : ", the kit plays " + noteList (inKit));
        return text;
    }
} // namespace render
