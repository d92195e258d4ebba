#include "sequencer/Sequencer.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Host positions carry rounding: an onset that lands on a sample must not slip to the next
    // one because the position is off by a hair.
    constexpr double onsetSlack = 1.0e-4; // samples

    // A block that starts this close to where the previous one ended continues it; anything
    // further is a jump. Also how late (in samples) an onset missed by such drift may still play.
    constexpr double continuitySamples = 2.0;

    // Far more than any tempo and block size need; it only bounds absurd transports.
    constexpr int maxIterationsPerSegment = 1 << 16;

    std::uint64_t splitMix (std::uint64_t x) noexcept
    {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
} // namespace

void Sequencer::reset() noexcept
{
    running = false;
    playingStep.store (-1, std::memory_order_relaxed);
}

void Sequencer::process (const SequencerTransport& transport, double sampleRate, int numSamples, int requestedPattern,
                         int numSounds, StepEvents& events) noexcept
{
    events.clear();
    requestedPattern = std::clamp (requestedPattern, 0, PatternBank::numPatterns - 1);

    const auto usable = transport.playing && numSamples > 0 && sampleRate > 0.0 && transport.bpm > 0.0
                        && std::isfinite (transport.bpm) && std::isfinite (transport.ppq)
                        && std::abs (transport.ppq) < 1.0e9;

    if (! usable)
    {
        reset();
        return;
    }

    const auto samplesPerQuarter = sampleRate * 60.0 / transport.bpm;
    const auto continuous = running && std::abs (transport.ppq - expectedPpq) * samplesPerQuarter <= continuitySamples;

    if (! running)
        randomState = splitMix (0x5468726D77656C6Cull ^ (std::uint64_t) std::llround (transport.ppq * 960.0)) | 1u;

    running = true;

    const auto loopEnd = transport.loopEndPpq;
    const auto blockEnd = transport.ppq + numSamples / samplesPerQuarter;
    const auto wraps =
        transport.looping && loopEnd > transport.loopStartPpq && transport.ppq < loopEnd && blockEnd > loopEnd;

    if (! wraps)
    {
        playSegment ({ transport.ppq, samplesPerQuarter, 0, numSamples }, continuous, requestedPattern, numSounds,
                     events);
        expectedPpq = blockEnd;
        return;
    }

    // A host that loops without splitting the block: the rest of it starts over at the loop start.
    const auto loopEndSamples = (loopEnd - transport.ppq) * samplesPerQuarter;
    const auto wrapSample = std::clamp ((int) std::ceil (loopEndSamples - onsetSlack), 0, numSamples);
    const auto wrapPpq = transport.loopStartPpq + (wrapSample - loopEndSamples) / samplesPerQuarter;

    playSegment ({ transport.ppq, samplesPerQuarter, 0, wrapSample }, continuous, requestedPattern, numSounds, events);
    playSegment ({ wrapPpq, samplesPerQuarter, wrapSample, numSamples }, false, requestedPattern, numSounds, events);
    expectedPpq = wrapPpq + (numSamples - wrapSample) / samplesPerQuarter;
}

void Sequencer::locate (double ppq, int requestedPattern) noexcept
{
    current = requestedPattern;
    const auto& pattern = bank[current];
    const auto passLength = pattern_timing::patternQuarters (pattern);

    passStart = std::floor (ppq / passLength) * passLength;
    nextStep = 0;

    // The first step at or after the position; the caller's segment decides the exact sample.
    while (nextStep < pattern.length && passStart + pattern_timing::stepOffsetQuarters (pattern, nextStep) <= ppq)
        ++nextStep;
}

void Sequencer::playSegment (const Segment& segment, bool continuous, int requestedPattern, int numSounds,
                             StepEvents& events) noexcept
{
    if (segment.endSample <= segment.firstSample)
        return;

    // An onset's sample, counted from the block's first sample (as a double: far onsets stay exact).
    const auto sampleOf = [&segment] (double onsetPpq) {
        return segment.firstSample + std::ceil ((onsetPpq - segment.startPpq) * segment.samplesPerQuarter - onsetSlack);
    };

    // A relocation looks back by the slack too, so that an onset on the first sample is found.
    const auto relocate = [this, &segment, requestedPattern]
    { locate (segment.startPpq - (1.0 - onsetSlack) / segment.samplesPerQuarter, requestedPattern); };

    if (! continuous)
        relocate();

    const auto end = (double) segment.endSample;
    const auto lateLimit = segment.firstSample - (continuous ? continuitySamples : 0.0);

    for (int i = 0; i < maxIterationsPerSegment; ++i)
    {
        const auto& pattern = bank[current];

        if (nextStep >= pattern.length)
        {
            const auto nextPass = passStart + pattern_timing::patternQuarters (pattern);
            const auto sample = sampleOf (nextPass);

            if (sample >= end)
                return;

            // The running pass ended long ago (the pattern was shortened or its rate changed):
            // find the place again instead of catching up.
            if (sample < lateLimit)
            {
                relocate();
                continue;
            }

            current = requestedPattern;
            passStart = nextPass;
            nextStep = 0;
            continue;
        }

        const auto sample = sampleOf (passStart + pattern_timing::stepOffsetQuarters (pattern, nextStep));

        if (sample >= end)
            return;

        if (sample >= lateLimit)
            strike (nextStep, std::max (segment.firstSample, (int) sample), numSounds, events);

        ++nextStep;
    }
}

void Sequencer::strike (int step, int offset, int numSounds, StepEvents& events) noexcept
{
    const auto& pattern = bank[current];
    const auto rows = std::min (numSounds, Pattern::maxRows);

    for (int row = 0; row < rows; ++row)
    {
        const auto& cell = pattern.at (row, step);

        if (! cell.on)
            continue;

        if (cell.chance != Step::always && ! draw (cell.chancePercent()))
            continue;

        const auto velocity = cell.accent ? 1.0f : (float) pattern.normalVelocity / 127.0f;
        events.add ({ offset, row, velocity });
    }

    playingPattern.store (current, std::memory_order_relaxed);
    playingStep.store (step, std::memory_order_relaxed);
}

bool Sequencer::draw (int chancePercent) noexcept
{
    // xorshift64*: cheap, and its sequence depends on nothing but the seed.
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    const auto value = (randomState * 0x2545F4914F6CDD1Dull) >> 32;
    return (int) (value % 100u) < chancePercent;
}
