#include "MidiInput.h"

#include "InputFile.h"

#include "kit/KitDefinition.h"

#include <algorithm>
#include <cstring>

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

    juce::int64 EventList::lastNoteOnSample() const noexcept
    {
        for (auto i = events.size(); i-- > 0;)
            if (events[i].message.isNoteOn())
                return events[i].sample;
        return -1;
    }

    juce::int64 EventList::endSample() const noexcept
    {
        if (endOfTrackSample.has_value() && *endOfTrackSample >= lastNoteOnSample())
            return *endOfTrackSample;
        return events.empty() ? 0 : lastEventSample + 1;
    }

    juce::int64 EventList::loopLength() const noexcept
    {
        if (endOfTrackSample.has_value() && *endOfTrackSample > 0)
            return *endOfTrackSample;
        return endSample();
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

        //==============================================================================
        juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
        {
            return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
        }

        int bigEndian16 (const juce::uint8* p) noexcept { return (p[0] << 8) | p[1]; }

        juce::uint32 littleEndian32 (const juce::uint8* p) noexcept
        {
            return ((juce::uint32) p[3] << 24) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[1] << 8) | p[0];
        }

        bool isChunkName (const juce::uint8* p) noexcept
        {
            for (int i = 0; i < 4; ++i)
                if (p[i] < 0x20 || p[i] > 0x7e)
                    return false;
            return true;
        }

        juce::String at (size_t offset) { return "byte " + juce::String ((juce::int64) offset); }

        juce::String bytes (size_t count)
        {
            return juce::String ((juce::int64) count) + (count == 1 ? " byte" : " bytes");
        }

        juce::String tracks (size_t count)
        {
            return juce::String ((juce::int64) count) + (count == 1 ? " track" : " tracks");
        }

        struct TrackSpan
        {
            size_t offset = 0, size = 0;
        };

        /** The chunk structure of a file, with what had to be read around. */
        struct Layout
        {
            int division = 0;
            std::vector<TrackSpan> tracks;
        };

        // The JUCE reader refuses a whole file for any of the small faults that players forgive,
        // so the chunks are found here, and only whole, well-formed tracks reach it.
        juce::String scanChunks (const juce::uint8* data, size_t size, Layout& layout, juce::StringArray& repairs)
        {
            size_t start = 0, end = size;

            if (size >= 12 && std::memcmp (data, "RIFF", 4) == 0)
            {
                if (std::memcmp (data + 8, "RMID", 4) != 0)
                    return "a RIFF file, but not RIFF MIDI (" + at (8) + ")";

                bool found = false;
                for (size_t pos = 12; pos + 8 <= size;)
                {
                    const size_t length = littleEndian32 (data + pos + 4);
                    if (std::memcmp (data + pos, "data", 4) == 0)
                    {
                        start = pos + 8;
                        end = std::min (size, start + length);
                        found = true;
                        break;
                    }
                    pos += 8 + length + (length & 1);
                }

                if (! found)
                    return "a RIFF MIDI file without a \"data\" chunk";
            }

            if (end - start < 8 || std::memcmp (data + start, "MThd", 4) != 0)
                return "no \"MThd\" header chunk at " + at (start);

            const size_t headerLength = bigEndian32 (data + start + 4);
            if (headerLength < 6)
                return "the header chunk at " + at (start) + " is " + bytes (headerLength) + " long, not 6";
            if (headerLength > end - start - 8)
                return "the header chunk at " + at (start) + " claims " + bytes (headerLength) + ", but the file ends "
                       + bytes (end - start - 8) + " later";

            const auto format = bigEndian16 (data + start + 8);
            const auto declaredTracks = (size_t) bigEndian16 (data + start + 10);
            const auto division = bigEndian16 (data + start + 12);

            if (format > 2)
                return "the header gives format " + juce::String (format) + " (" + at (start + 8)
                       + "), which is none of 0, 1 and 2";

            if (division == 0)
                return "the header's time division is 0 ticks per quarter note (" + at (start + 12) + ")";

            if ((division & 0x8000) != 0)
            {
                const auto framesPerSecond = -(int) (juce::int8) (division >> 8);
                if ((division & 0xff) == 0
                    || ! (framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29
                          || framesPerSecond == 30))
                    return "the header's SMPTE time division " + juce::String (framesPerSecond) + " frames of "
                           + juce::String (division & 0xff) + " ticks is not valid (" + at (start + 12) + ")";
            }

            layout.division = division;

            for (size_t pos = start + 8 + headerLength; pos < end;)
            {
                const auto left = end - pos;
                if (left < 8 || ! isChunkName (data + pos))
                {
                    // Players pick up at the next track, if there is one.
                    const auto* next = std::search (data + pos + 1, data + end, "MTrk", "MTrk" + 4);
                    if (next == data + end)
                    {
                        repairs.add ("ignored " + bytes (left) + " after the last track (from " + at (pos) + ")");
                        break;
                    }

                    const auto skipped = (size_t) (next - (data + pos));
                    repairs.add ("skipped " + bytes (skipped) + " before track "
                                 + juce::String ((int) layout.tracks.size() + 1) + " (from " + at (pos) + ")");
                    pos += skipped;
                    continue;
                }

                const size_t length = bigEndian32 (data + pos + 4);
                const auto isTrack = std::memcmp (data + pos, "MTrk", 4) == 0;

                if (length > left - 8)
                {
                    if (isTrack)
                    {
                        repairs.add ("track " + juce::String ((int) layout.tracks.size() + 1) + " (" + at (pos)
                                     + ") claims " + bytes (length) + ", but the file ends " + bytes (left - 8)
                                     + " later; read what is there");
                        layout.tracks.push_back ({ pos + 8, left - 8 });
                    }
                    else
                    {
                        repairs.add ("ignored the chunk \"" + juce::String::fromUTF8 ((const char*) data + pos, 4)
                                     + "\" at " + at (pos) + ", which runs past the end of the file");
                    }
                    break;
                }

                // Chunks of other kinds are skipped, as the format asks of every reader.
                if (isTrack)
                    layout.tracks.push_back ({ pos + 8, length });

                pos += 8 + length;
            }

            if (layout.tracks.empty())
                return "no \"MTrk\" track chunk after the header";

            if (layout.tracks.size() != declaredTracks)
                repairs.add ("the header announces " + tracks (declaredTracks) + " (" + at (start + 10)
                             + "), the file holds " + tracks (layout.tracks.size()) + "; read all of them");

            // The JUCE reader counts tracks in a signed 16-bit number.
            constexpr size_t maxTracks = 32767;
            if (layout.tracks.size() > maxTracks)
            {
                repairs.add ("read only the first " + tracks (maxTracks) + " of " + tracks (layout.tracks.size()));
                layout.tracks.resize (maxTracks);
            }

            return {};
        }

        /** False when a channel message carries a byte with the top bit set after its status. */
        bool hasValidDataBytes (const juce::MidiMessage& message) noexcept
        {
            const auto* raw = message.getRawData();
            for (int i = 1; i < message.getRawDataSize(); ++i)
                if (raw[i] >= 0x80)
                    return false;
            return true;
        }

        /** Tick to seconds through the tempo map, in O(log n) per event. */
        class TickClock
        {
        public:
            TickClock (int division, const std::vector<std::pair<double, double>>& tempoChanges)
            {
                if ((division & 0x8000) != 0)
                {
                    auto framesPerSecond = (double) -(int) (juce::int8) (division >> 8);
                    if (framesPerSecond == 29.0)
                        framesPerSecond = 30000.0 / 1001.0; // drop-frame
                    smpteSecondsPerTick = 1.0 / (framesPerSecond * (double) (division & 0xff));
                    return;
                }

                const auto ticksPerQuarter = (double) division;
                points.push_back ({ 0.0, 0.0, 0.5 / ticksPerQuarter });

                for (const auto& [tick, secondsPerQuarter] : tempoChanges)
                {
                    const auto& last = points.back();
                    points.push_back ({ tick, last.seconds + (tick - last.tick) * last.secondsPerTick,
                                        secondsPerQuarter / ticksPerQuarter });
                }
            }

            double seconds (double tick) const
            {
                if (points.empty())
                    return tick * smpteSecondsPerTick;

                auto next = std::upper_bound (points.begin(), points.end(), tick,
                                              [] (double t, const Point& p) { return t < p.tick; });
                const auto& point = *(next == points.begin() ? next : next - 1);
                return point.seconds + (tick - point.tick) * point.secondsPerTick;
            }

        private:
            struct Point
            {
                double tick, seconds, secondsPerTick;
            };

            std::vector<Point> points;
            double smpteSecondsPerTick = 0.0;
        };
    } // namespace

    juce::String readMidiData (const void* rawData, size_t size, const juce::String& name, double sampleRate,
                               EventList& result, juce::StringArray* warnings)
    {
        result = {};
        const auto* data = static_cast<const juce::uint8*> (rawData);

        Layout layout;
        juce::StringArray repairs;
        const auto problem = scanChunks (data, size, layout, repairs);
        if (problem.isNotEmpty())
            return "not a valid Standard MIDI File (" + problem + "): " + name;

        if (warnings != nullptr)
            for (const auto& repair : repairs)
                warnings->add (name + ": " + repair);

        // Only complete chunks, under a header the JUCE reader accepts for any track count.
        juce::MemoryOutputStream image;
        image.write ("MThd", 4);
        image.writeIntBigEndian (6);
        image.writeShortBigEndian (1);
        image.writeShortBigEndian ((short) layout.tracks.size());
        image.writeShortBigEndian ((short) layout.division);
        for (const auto& track : layout.tracks)
        {
            image.write ("MTrk", 4);
            image.writeIntBigEndian ((int) track.size);
            image.write (data + track.offset, track.size);
        }

        juce::MemoryInputStream imageStream (image.getData(), image.getDataSize(), false);
        juce::MidiFile midiFile;
        if (! midiFile.readFrom (imageStream, false))
            return "not a valid Standard MIDI File: " + name;

        std::vector<std::pair<double, double>> tempoChanges; // tick, seconds per quarter note
        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            for (const auto* holder : *midiFile.getTrack (track))
                if (holder->message.isTempoMetaEvent() && holder->message.getTempoSecondsPerQuarterNote() > 0.0)
                    tempoChanges.emplace_back (holder->message.getTimeStamp(),
                                               holder->message.getTempoSecondsPerQuarterNote());
        std::stable_sort (tempoChanges.begin(), tempoChanges.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });

        const TickClock clock (layout.division, tempoChanges);
        bool hasNotes = false;
        int outOfRange = 0;
        double firstOutOfRange = 0.0;

        for (int track = 0; track < midiFile.getNumTracks(); ++track)
        {
            for (const auto* holder : *midiFile.getTrack (track))
            {
                const auto& message = holder->message;
                const auto seconds = clock.seconds (message.getTimeStamp());

                if (! std::isfinite (seconds) || seconds < 0.0 || seconds > maxMidiSeconds)
                    return "MIDI file has events beyond " + juce::String ((int) (maxMidiSeconds / 60.0))
                           + " minutes, which is more than this tool renders: " + name;

                const auto sample = toSample (seconds, sampleRate);

                if (message.isTempoMetaEvent())
                {
                    const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
                    if (secondsPerQuarter > 0.0)
                        result.tempo.push_back ({ sample, 60.0 / secondsPerQuarter });
                    continue;
                }

                if (message.isEndOfTrackMetaEvent())
                {
                    result.endOfTrackSample = juce::jmax (result.endOfTrackSample.value_or (0), sample);
                    continue;
                }

                if (message.isMetaEvent() || message.isSysEx() || message.getChannel() == 0)
                    continue;

                // The JUCE reader takes any byte as data, so one flipped bit can give a key or a
                // velocity of 128 or more, which no receiver expects.
                if (! hasValidDataBytes (message))
                {
                    if (outOfRange++ == 0)
                        firstOutOfRange = seconds;
                    continue;
                }

                if (message.isNoteOn())
                {
                    hasNotes = true;
                    ++result.notesPerChannel[(size_t) message.getChannel() - 1];
                }

                result.events.push_back ({ sample, message });
            }
        }

        const auto skipped = outOfRange == 0
                                 ? juce::String()
                                 : "skipped " + juce::String (outOfRange) + (outOfRange == 1 ? " event" : " events")
                                       + " with a data byte of 128 or more, which MIDI does not allow; the first at "
                                       + juce::String (firstOutOfRange, 3) + " s";

        if (! hasNotes)
            return "MIDI file has no notes" + (skipped.isEmpty() ? juce::String() : " (" + skipped + ")") + ": " + name;

        if (skipped.isNotEmpty() && warnings != nullptr)
            warnings->add (name + ": " + skipped);

        sortAndMeasure (result);
        return {};
    }

    juce::String readMidiFile (const juce::File& file, double sampleRate, EventList& result,
                               juce::StringArray* warnings)
    {
        result = {};

        juce::MemoryBlock data;
        if (const auto problem = readInputFile (file, (size_t) maxMidiFileBytes, "MIDI file", data);
            problem.isNotEmpty())
            return problem;

        const auto path = file.getFullPathName();
        return readMidiData (data.getData(), data.getSize(), path, sampleRate, result, warnings);
    }

    int defaultChannel (const EventList& list) noexcept { return list.notesPerChannel[9] > 0 ? 10 : 0; }

    void keepOnlyChannel (EventList& list, int channel)
    {
        list.events.erase (std::remove_if (list.events.begin(), list.events.end(),
                                           [channel] (const TimedEvent& event)
                                           { return event.message.getChannel() != channel; }),
                           list.events.end());

        for (int other = 1; other <= 16; ++other)
            if (other != channel)
                list.notesPerChannel[(size_t) other - 1] = 0;

        list.lastEventSample = list.events.empty() ? 0 : list.events.back().sample;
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
                ++list.notesPerChannel[9];
            }
        }

        sortAndMeasure (list);
        return list;
    }
} // namespace render
