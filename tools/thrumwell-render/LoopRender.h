#pragma once

#include "MidiRender.h"

#include <memory>

namespace render
{
    /** Makes a fresh processor with the run's kit options applied, or nullptr and a problem. */
    using ProcessorFactory = std::function<std::unique_ptr<KitProcessor> (Problem& problem)>;

    /** The most events the repeated pattern of a loop may hold; a loop far shorter than its
        tail would need more passes than are worth rendering. */
    constexpr size_t maxLoopEvents = 1 << 20;

    /** The events of the pattern played passes times in a row, each pass length samples
        after the one before. An event at or after the end of the pattern (up to one more
        length) sounds in the next pass, as it does when the pattern repeats; the first pass
        has none from before it, and nothing lies at or after the end of the last pass. */
    EventList repeatedPattern (const EventList& pattern, juce::int64 length, int passes);

    /** Renders a loop of exactly length samples that repeats without a seam: exactly what one
        pass sounds like in the middle of the pattern played round and round. A first render
        of one pass with its tail measures how long it rings past its end; then the pattern
        is played through the processor (its voices, chokes, reverb and master stage) as many
        times as that tail needs, and only the last pass reaches the sink and settings.meter.
        With the same seed, it is the same pass of a render of the repeated pattern sample for
        sample. settings.seed must be set. */
    Problem renderLoop (const ProcessorFactory& makeProcessor, const EventList& events, RenderSettings settings,
                        juce::int64 length, const BlockSink& sink, ProgressBar* progress = nullptr);
} // namespace render
