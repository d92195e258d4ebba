#include "sequencer/PatternMidi.h"

#include <cmath>

namespace PatternMidi
{
    double clipQuarters (const Pattern& pattern) noexcept
    {
        return juce::jmax (4.0, pattern_timing::patternQuarters (pattern));
    }

    juce::MidiFile toMidiFile (const Pattern& pattern, const RowNotes& notes, double bpm, const juce::String& trackName)
    {
        constexpr int channel = 10;
        const auto toTicks = [] (double quarters) { return std::round (quarters * ticksPerQuarter); };

        juce::MidiMessageSequence tempoTrack;
        const auto tempo = std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;
        tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / tempo)), 0.0);
        tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

        const auto clipEnd = clipQuarters (pattern);
        const auto passLength = pattern_timing::patternQuarters (pattern);
        // Drum notes only need to start; half a step keeps repeated notes apart in any DAW.
        const auto noteLength = 0.5 * pattern_timing::stepQuarters (pattern.rate);

        juce::MidiMessageSequence drums;
        drums.addEvent (juce::MidiMessage::textMetaEvent (3, trackName), 0.0);

        for (double passStart = 0.0; passStart < clipEnd - 1.0e-9; passStart += passLength)
        {
            for (int step = 0; step < pattern.length; ++step)
            {
                const auto onset = passStart + pattern_timing::stepOffsetQuarters (pattern, step);
                if (onset >= clipEnd - 1.0e-9)
                    break;

                for (int row = 0; row < Pattern::maxRows; ++row)
                {
                    const auto& cell = pattern.at (row, step);
                    const auto note = notes[(size_t) row];

                    if (! cell.on || ! juce::isPositiveAndBelow (note, 128))
                        continue;

                    const auto velocity = (juce::uint8) (cell.accent ? 127 : pattern.normalVelocity);
                    const auto end = juce::jmin (onset + noteLength, clipEnd);
                    drums.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), toTicks (onset));
                    drums.addEvent (juce::MidiMessage::noteOff (channel, note), toTicks (end));
                }
            }
        }

        drums.updateMatchedPairs();
        tempoTrack.addEvent (juce::MidiMessage::endOfTrack(), toTicks (clipEnd));
        drums.addEvent (juce::MidiMessage::endOfTrack(), toTicks (clipEnd));

        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarter);
        file.addTrack (tempoTrack);
        file.addTrack (drums);
        return file;
    }

    juce::MemoryBlock toBytes (const juce::MidiFile& file)
    {
        juce::MemoryOutputStream out;
        if (! file.writeTo (out, 1))
            return {};

        return out.getMemoryBlock();
    }
} // namespace PatternMidi
