#include "sequencer/TransportSource.h"

SequencerTransport hostTransport (juce::AudioPlayHead* playHead) noexcept
{
    SequencerTransport transport;

    if (playHead == nullptr)
        return transport;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return transport;

    const auto bpm = position->getBpm();
    const auto ppq = position->getPpqPosition();

    if (! bpm.hasValue() || ! ppq.hasValue())
        return transport;

    transport.playing = position->getIsPlaying();
    transport.bpm = *bpm;
    transport.ppq = *ppq;

    if (const auto loop = position->getLoopPoints(); loop.hasValue() && position->getIsLooping())
    {
        transport.looping = true;
        transport.loopStartPpq = loop->ppqStart;
        transport.loopEndPpq = loop->ppqEnd;
    }

    return transport;
}

SequencerTransport OwnClock::next (bool running, double bpm, double sampleRate, int numSamples) noexcept
{
    if (running && ! wasRunning)
        ppq = 0.0;

    wasRunning = running;

    SequencerTransport transport;
    transport.playing = running;
    transport.bpm = bpm;
    transport.ppq = ppq;

    if (running && sampleRate > 0.0)
        ppq += numSamples * bpm / (60.0 * sampleRate);

    return transport;
}
