#pragma once

#include "sequencer/Sequencer.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The transport a host's play head reports for the coming block: not playing when there is
    no play head, no position, no tempo or no musical position. Audio thread; no allocation. */
SequencerTransport hostTransport (juce::AudioPlayHead* playHead) noexcept;

/** The sequencer's own clock (the Standalone app's play button): starts at the song's start
    each time it is switched on and runs at the given tempo. Audio thread only. */
class OwnClock
{
public:
    /** The transport at the start of the coming block; moves the clock on past it. */
    SequencerTransport next (bool running, double bpm, double sampleRate, int numSamples) noexcept;

private:
    double ppq = 0.0;
    bool wasRunning = false;
};
