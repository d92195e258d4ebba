#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
        std::vector<TimedEvent> events;
        std::vector<TempoChange> tempo; // ascending; empty means 120 BPM throughout
        juce::int64 lastEventSample = 0;

        double bpmAt (juce::int64 sample) const noexcept;
    };

    /** The longest MIDI file the tool renders, so that a hostile file cannot ask for days of
        audio. */
    constexpr double maxMidiSeconds = 3600.0;

    /** Reads a Standard MIDI File: every track merged, tick times converted through the file's
        tempo map. Returns an error text (empty on success). */
    juce::String readMidiFile (const juce::File& file, double sampleRate, EventList& result);

    /** The demo: two bars at 120 BPM of kick, snare, clap and hats (an open hat choked by a
        closed one, another left ringing) with accents and ghost notes, played on each pad's
        first default note after a short lead-in. */
    EventList demoGroove (const KitDefinition& kit, double sampleRate);

    /** Seconds of silence before the demo's first hit. */
    constexpr double demoLeadInSeconds = 0.25;
} // namespace render
