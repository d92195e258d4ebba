#pragma once

#include "MidiInput.h"

#include <functional>
#include <optional>

class KitProcessor;

namespace render
{
    class ProgressBar;

    struct RenderSettings
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        std::optional<double> tailSeconds; // none: until the output has died away
        bool ownOutputs = false; // every bus enabled and every own output switched on
        std::optional<juce::int64> seed; // none: keep the processor's clock-seeded engine
    };

    /** Receives each rendered block (all of the processor's output channels); returns false to
        stop the render because the block could not be stored. */
    using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;

    /** How quiet every channel must stay, for how long after the last event, before an
        automatic tail ends. */
    constexpr float silenceThreshold = 3.1623e-5f; // -90 dBFS
    constexpr double silenceHoldSeconds = 0.3;
    constexpr double maxAutomaticTailSeconds = 30.0;

    /** Plays the events through the processor's own processBlock, block by block, exactly as a
        host would: sample-accurate MIDI, a play head carrying the file's tempo, non-realtime.
        With ownOutputs off only the main bus is enabled, so every sound and the reverb play
        there; with it on all buses are enabled and every own output is switched on. Returns an
        error text (empty on success). */
    juce::String renderEvents (KitProcessor& processor, const EventList& events, const RenderSettings& settings,
                               const BlockSink& sink, ProgressBar* progress = nullptr);

    /** Asks a running render to stop at the next block (it then returns an error, and its
        unfinished files are removed). Safe to call from a signal handler. */
    void requestCancel() noexcept;
} // namespace render
