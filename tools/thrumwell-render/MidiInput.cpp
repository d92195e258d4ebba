#include "MidiInput.h"

#include "kit/KitDefinition.h"

#include <algorithm>

namespace render
{
    double EventList::bpmAt (juce::int64 sample) const noexcept
    {
        double bpm = 120.0;
        for (const auto& change : tempo)
        {
            if (change.sample > sample)
                break;
            bpm = change.bpm;
        }
        return bpm;
    }

    namespace
    {
        juce::int64 toSample (double seconds, double sampleRate)
        {
            return (juce::int64) std::llround (seconds * sampleRate);
        }

        void sortAndMeasure (EventList& list)
        {
            std::stable_sort (list.events.begin(), list.events.end(),
                              [] (const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });
            std::stable_sort (list.tempo.begin(), list.tempo.end(),
                              [] (const TempoChange& a, const TempoChange& b) { return a.sample < b.sample; });
            list.lastEventSample = list.events.empty() ? 0 : list.events.back().sample;
        }

        int firstNoteOf (const KitDefinition& kit, int pad)
        {
            for (const auto& assignment : kit.defaultNotes)
                if (assignment.pad == pad)
                    return assignment.note;
            return -1;
        }
    } // namespace

    juce::String readMidiFile (const juce::File& file, double sampleRate, EventList& result)
    {
        result = {};
        const auto path = file.getFullPathName();

        if (! file.existsAsFile())
            return "MIDI file not found: " + path;
        if (file.getSize() == 0)
            return "MIDI file is empty: " + path;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return "cannot read MIDI file: " + path;

        juce::MidiFile midiFile;
        if (! midiFile.readFrom (stream, true))
            return "not a valid Standard MIDI File: " + path;

        midiFile.convertTimestampTicksToSeconds();

        bool hasNotes = false;
        for (int track = 0; track < midiFile.getNumTracks(); ++track)
        {
            const auto* sequence = midiFile.getTrack (track);
            for (const auto* holder : *sequence)
            {
                const auto& message = holder->message;
                const auto seconds = message.getTimeStamp();

                if (! std::isfinite (seconds) || seconds < 0.0 || seconds > maxMidiSeconds)
                    return "MIDI file has events beyond " + juce::String ((int) (maxMidiSeconds / 60.0))
                           + " minutes, which is more than this tool renders: " + path;

                if (message.isTempoMetaEvent())
                {
                    const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
                    if (secondsPerQuarter > 0.0)
                        result.tempo.push_back ({ toSample (seconds, sampleRate), 60.0 / secondsPerQuarter });
                    continue;
                }

                if (message.isMetaEvent() || message.isSysEx())
                    continue;

                hasNotes = hasNotes || message.isNoteOn();
                result.events.push_back ({ toSample (seconds, sampleRate), message });
            }
        }

        if (! hasNotes)
            return "MIDI file has no notes: " + path;

        sortAndMeasure (result);
        return {};
    }

    EventList demoGroove (const KitDefinition& kit, double sampleRate)
    {
        // One row per pad, 32 sixteenth steps, a velocity per hit (0 = rest).
        struct Hit
        {
            int step;
            int velocity;
        };

        const std::vector<std::vector<Hit>> rows {
            // Kick
            { { 0, 124 }, { 6, 100 }, { 8, 118 }, { 16, 124 }, { 22, 96 }, { 24, 116 }, { 27, 88 } },
            // Snare: backbeat and two ghost notes
            { { 4, 112 }, { 12, 112 }, { 15, 44 }, { 20, 112 }, { 28, 118 }, { 30, 52 } },
            // Clap: layered on the second backbeat of each bar, and a pickup
            { { 12, 96 }, { 28, 104 }, { 31, 70 } },
            // Closed hat: eighths with accents, sixteenths near the end
            { { 0, 96 },
              { 2, 62 },
              { 4, 90 },
              { 6, 58 },
              { 8, 96 },
              { 10, 62 },
              { 12, 90 },
              { 16, 96 },
              { 18, 60 },
              { 20, 92 },
              { 22, 58 },
              { 24, 96 },
              { 25, 48 },
              { 26, 64 },
              { 27, 50 },
              { 28, 90 } },
            // Open hat: the first is choked by the closed hat on step 16, the last rings out
            { { 14, 92 }, { 30, 100 } },
        };

        constexpr double bpm = 120.0;
        const double secondsPerStep = 60.0 / bpm / 4.0;

        EventList list;
        list.tempo.push_back ({ 0, bpm });

        for (size_t pad = 0; pad < rows.size() && pad < kit.pads.size(); ++pad)
        {
            const auto note = firstNoteOf (kit, (int) pad);
            if (note < 0 || note > 127)
                continue;

            for (const auto& hit : rows[pad])
            {
                const auto start = demoLeadInSeconds + hit.step * secondsPerStep;
                list.events.push_back (
                    { toSample (start, sampleRate), juce::MidiMessage::noteOn (10, note, (juce::uint8) hit.velocity) });
                list.events.push_back (
                    { toSample (start + 0.9 * secondsPerStep, sampleRate), juce::MidiMessage::noteOff (10, note) });
            }
        }

        sortAndMeasure (list);
        return list;
    }
} // namespace render
