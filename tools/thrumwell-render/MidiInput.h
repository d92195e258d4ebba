#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <optional>

struct KitDefinition;

namespace render
{
    struct TimedEvent
    {
        juce::int64 sample = 0;
        juce::MidiMessage message;
    };

    struct TempoChange
    {
        juce::int64 sample = 0;
        double bpm = 120.0;
    };

    /** MIDI events placed on the sample grid of one sample rate, in playing order. */
    struct EventList
    {
        std::vector<TimedEvent> events; // channel messages only
        std::vector<TempoChange> tempo; // ascending; empty means 120 BPM throughout
        juce::int64 lastEventSample = 0;

        /** Where the file's End-of-Track event lies (the latest one of its tracks), if any. */
        std::optional<juce::int64> endOfTrackSample;

        /** Note-ons with a velocity per MIDI channel (index 0 is channel 1). */
        std::array<int, 16> notesPerChannel {};

        double bpmAt (juce::int64 sample) const noexcept;

        /** The sample after the last one the events ask for: the End-of-Track event when the
            file has one at or after its last note-on, otherwise just after the last event. */
        juce::int64 endSample() const noexcept;

        /** The length of one pass when the events repeat: the End-of-Track event when the file
            has one after its start, whatever lies at or after it (that belongs to the next
            pass), otherwise endSample(). */
        juce::int64 loopLength() const noexcept;

        /** The sample of the last note-on with a velocity, or -1 without one. */
        juce::int64 lastNoteOnSample() const noexcept;
    };

    /** The longest MIDI file the tool renders, so that a hostile file cannot ask for days of
        audio. */
    constexpr double maxMidiSeconds = 3600.0;

    /** Larger files are not read at all (a General MIDI song is well below a megabyte). */
    constexpr juce::int64 maxMidiFileBytes = 64 * 1024 * 1024;

    /** Reads a Standard MIDI File (formats 0, 1 and 2, metrical or SMPTE time, optionally in a
        RIFF wrapper): every track merged, tick times converted through the file's tempo map.
        Damage that players commonly survive (bytes after the last track, a last track cut
        short, a header that miscounts its tracks, unknown chunks) is read around, with one
        line per repair added to warnings. Returns an error text (empty on success) that says
        which chunk and which byte offset made the file unreadable. */
    juce::String readMidiFile (const juce::File& file, double sampleRate, EventList& result,
                               juce::StringArray* warnings = nullptr);

    /** The same for the bytes of a file; name is used in the texts. */
    juce::String readMidiData (const void* data, size_t size, const juce::String& name, double sampleRate,
                               EventList& result, juce::StringArray* warnings = nullptr);

    /** The channel (1..16) a file plays by default: 10, the General MIDI drum channel, when it
        has notes there, otherwise 0 for every channel. */
    int defaultChannel (const EventList& list) noexcept;

    /** Drops the channel messages of every channel but the given one (1..16). */
    void keepOnlyChannel (EventList& list, int channel);

    /** The demo: two bars at 120 BPM of kick, snare, clap and hats (an open hat choked by a
        closed one, another left ringing) with accents and ghost notes, played on each pad's
        first default note after a short lead-in. */
    EventList demoGroove (const KitDefinition& kit, double sampleRate);

    /** Seconds of silence before the demo's first hit. */
    constexpr double demoLeadInSeconds = 0.25;
} // namespace render
