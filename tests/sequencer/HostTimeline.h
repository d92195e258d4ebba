#pragma once

#include "sequencer/Pattern.h"
#include "sequencer/Sequencer.h"

#include <cmath>
#include <vector>

namespace sequencer_test
{
    /** A stretch of a host's playback: from `startPpq`, `numSamples` samples at `bpm`. A new
        section that starts where the previous one ended is a tempo change; anywhere else it
        is a jump or a loop. */
    struct Section
    {
        double startPpq;
        int numSamples;
        double bpm;
    };

    struct Onset
    {
        long sample;
        int sound;

        bool operator== (const Onset& other) const { return sample == other.sample && sound == other.sound; }
        bool operator<(const Onset& other) const
        {
            return sample != other.sample ? sample < other.sample : sound < other.sound;
        }
    };

    /** Where every hit of a pattern that loops from the song's start must land on this
        timeline, worked out from whole sections: an onset falls on the first sample at or after
        its exact time (a hair of rounding allowed). */
    inline std::vector<Onset> expectedOnsets (const std::vector<Section>& timeline, const Pattern& pattern,
                                              double sampleRate, int numSounds)
    {
        std::vector<Onset> onsets;
        long sectionStart = 0;
        const auto passLength = pattern.length * pattern_timing::stepQuarters (pattern.rate);

        for (const auto& section : timeline)
        {
            const auto samplesPerQuarter = sampleRate * 60.0 / section.bpm;
            const auto endPpq = section.startPpq + section.numSamples / samplesPerQuarter;

            for (auto pass = (long) std::floor (section.startPpq / passLength) - 1; pass * passLength <= endPpq; ++pass)
            {
                for (int step = 0; step < pattern.length; ++step)
                {
                    const auto onset = pass * passLength + pattern_timing::stepOffsetQuarters (pattern, step);
                    const auto offset = (long) std::ceil ((onset - section.startPpq) * samplesPerQuarter - 1.0e-4);

                    if (offset < 0 || offset >= section.numSamples)
                        continue;

                    for (int row = 0; row < numSounds; ++row)
                        if (pattern.at (row, step).on)
                            onsets.push_back ({ sectionStart + offset, row });
                }
            }

            sectionStart += section.numSamples;
        }

        return onsets;
    }

    /** Plays a timeline through a sequencer the way a host that splits its blocks at tempo
        changes and jumps would, in blocks of `blockSize` (or shorter at a section's end). */
    inline std::vector<Onset> playTimeline (Sequencer& sequencer, const std::vector<Section>& timeline,
                                            double sampleRate, int blockSize, int requestedPattern = 0,
                                            int numSounds = 5)
    {
        std::vector<Onset> onsets;
        StepEvents events;
        long blockStart = 0;

        for (const auto& section : timeline)
        {
            const auto samplesPerQuarter = sampleRate * 60.0 / section.bpm;

            for (int done = 0; done < section.numSamples;)
            {
                const auto n = std::min (blockSize, section.numSamples - done);
                SequencerTransport transport;
                transport.playing = true;
                transport.bpm = section.bpm;
                transport.ppq = section.startPpq + done / samplesPerQuarter;

                sequencer.process (transport, sampleRate, n, requestedPattern, numSounds, events);

                for (const auto& event : events)
                    onsets.push_back ({ blockStart + event.offset, event.sound });

                blockStart += n;
                done += n;
            }
        }

        return onsets;
    }
} // namespace sequencer_test
