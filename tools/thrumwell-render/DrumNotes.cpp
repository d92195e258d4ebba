#include "DrumNotes.h"

#include "ParameterText.h"
#include "processor/KitProcessor.h"

#include <map>

namespace render
{
    namespace
    {
        constexpr int firstNamedNote = 27;

        // General MIDI Level 2 percussion, notes 27..87 (Level 1 is 35..81 of it).
        const char* const drumNames[] = {
            "high q",
            "slap",
            "scratch push",
            "scratch pull",
            "sticks",
            "square click",
            "metronome click",
            "metronome bell",
            "acoustic bass drum",
            "bass drum",
            "side stick",
            "acoustic snare",
            "hand clap",
            "electric snare",
            "low floor tom",
            "closed hi-hat",
            "high floor tom",
            "pedal hi-hat",
            "low tom",
            "open hi-hat",
            "low-mid tom",
            "hi-mid tom",
            "crash",
            "high tom",
            "ride",
            "chinese cymbal",
            "ride bell",
            "tambourine",
            "splash",
            "cowbell",
            "crash 2",
            "vibraslap",
            "ride 2",
            "hi bongo",
            "low bongo",
            "mute hi conga",
            "open hi conga",
            "low conga",
            "high timbale",
            "low timbale",
            "high agogo",
            "low agogo",
            "cabasa",
            "maracas",
            "short whistle",
            "long whistle",
            "short guiro",
            "long guiro",
            "claves",
            "hi wood block",
            "low wood block",
            "mute cuica",
            "open cuica",
            "mute triangle",
            "open triangle",
            "shaker",
            "jingle bell",
            "belltree",
            "castanets",
            "mute surdo",
            "open surdo",
        };
        constexpr int numNamedNotes = (int) (sizeof (drumNames) / sizeof (drumNames[0]));

        /** Lower case letters and digits only, so that "Low-Floor Tom" and "lowfloortom" meet. */
        juce::String squeezed (const juce::String& text)
        {
            return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
        }

        juce::String withThousands (int number)
        {
            auto digits = juce::String (number);
            for (auto i = digits.length() - 3; i > 0; i -= 3)
                digits = digits.substring (0, i) + "," + digits.substring (i);
            return digits;
        }

        juce::String describeNote (int note)
        {
            const auto name = drumNoteName (note);
            return name.isEmpty() ? juce::String (note) : juce::String (note) + " " + name;
        }

        std::optional<int> soundNamed (const KitProcessor& processor, const juce::String& text)
        {
            const auto& pads = processor.kit().pads;
            for (size_t pad = 0; pad < pads.size(); ++pad)
                if (squeezed (pads[pad].name) == squeezed (text))
                    return (int) pad;
            return std::nullopt;
        }

        juce::String soundNames (const KitProcessor& processor)
        {
            juce::StringArray names;
            for (const auto& pad : processor.kit().pads)
                names.add (pad.name);
            return names.joinIntoString (", ");
        }

        Problem applyNoteMapping (KitProcessor& processor, const juce::String& mapping)
        {
            const auto noteText = mapping.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto soundText = mapping.fromFirstOccurrenceOf ("=", false, false).trim();
            const auto prefix = "--map " + mapping + ": ";

            const auto note = parseDrumNote (noteText);
            if (! note.has_value())
                return Problem::usage (prefix + "unknown note '" + noteText
                                       + "' (a number from 0 to 127 or a General MIDI drum name such as ride)");

            NoteMap::Entry entry;
            if (const auto pad = soundNamed (processor, soundText))
            {
                entry.pad = *pad;
            }
            else if (const auto other = parseDrumNote (soundText))
            {
                const auto resolved = processor.resolveNote (*other);
                if (! resolved.has_value())
                    return Problem::usage (prefix + "note " + describeNote (*other) + " plays no sound of the kit");
                entry = *resolved;
            }
            else
            {
                return Problem::usage (prefix + "unknown sound '" + soundText + "' (" + soundNames (processor)
                                       + ", or a note that plays one)");
            }

            const auto keysPad = processor.getKeysPad();
            if (keysPad >= 0 && *note >= juce::jmin (processor.getKeysLow(), processor.getKeysHigh())
                && *note <= juce::jmax (processor.getKeysLow(), processor.getKeysHigh()))
                return Problem::usage (prefix + "note " + juce::String (*note)
                                       + " lies in the Keys range of this kit, which plays it");

            auto tree = processor.makeNotesTree();
            for (int i = tree.getNumChildren(); --i >= 0;)
                if ((int) tree.getChild (i).getProperty ("note", -1) == *note)
                    tree.removeChild (i, nullptr);

            juce::ValueTree child ("NOTE");
            child.setProperty ("note", *note, nullptr);
            child.setProperty ("pad", entry.pad, nullptr);
            child.setProperty ("variant", entry.variant, nullptr);
            child.setProperty ("semitones", entry.semitones, nullptr);
            tree.appendChild (child, nullptr);
            processor.loadNotes (tree);
            return {};
        }
    } // namespace

    juce::String drumNoteName (int note)
    {
        const auto index = note - firstNamedNote;
        return juce::isPositiveAndBelow (index, numNamedNotes) ? juce::String (drumNames[index]) : juce::String();
    }

    std::optional<int> parseDrumNote (const juce::String& text)
    {
        double number = 0.0;
        if (parseNumber (text.trim(), number))
        {
            if (number == std::floor (number) && number >= 0.0 && number <= 127.0)
                return (int) number;
            return std::nullopt;
        }

        const auto wanted = squeezed (text);
        if (wanted.isEmpty())
            return std::nullopt;

        for (int i = 0; i < numNamedNotes; ++i)
            if (squeezed (drumNames[i]) == wanted)
                return firstNamedNote + i;
        return std::nullopt;
    }

    juce::String describeLeftOutNotes (KitProcessor& processor, const EventList& events)
    {
        std::map<int, int> leftOut; // note, count
        int total = 0, missing = 0;

        for (const auto& event : events.events)
        {
            if (! event.message.isNoteOn())
                continue;

            const auto note = event.message.getNoteNumber();
            ++total;
            if (! juce::isPositiveAndBelow (note, NoteMap::numNotes) || processor.resolveNote (note).has_value())
                continue;

            ++leftOut[note];
            ++missing;
        }

        if (missing == 0)
            return {};

        std::vector<std::pair<int, int>> byCount (leftOut.begin(), leftOut.end());
        std::stable_sort (byCount.begin(), byCount.end(),
                          [] (const auto& a, const auto& b) { return a.second > b.second; });

        juce::StringArray parts;
        for (const auto& [note, count] : byCount)
            parts.add (describeNote (note) + " x " + withThousands (count));

        return "left out " + withThousands (missing) + " of " + withThousands (total) + " notes: "
               + parts.joinIntoString (", ") + " (the kit has no sound for them; --map NOTE=SOUND plays them)";
    }

    Problem applyNoteMappings (KitProcessor& processor, const std::vector<juce::String>& mappings)
    {
        for (const auto& mapping : mappings)
            if (auto problem = applyNoteMapping (processor, mapping); problem.failed())
                return problem;
        return {};
    }
} // namespace render
