#pragma once

#include "MidiRender.h"

#include <memory>

namespace render
{
    /** Makes a fresh processor with the run's kit options applied, or nullptr and a problem. */
    using ProcessorFactory = std::function<std::unique_ptr<KitProcessor> (Problem& problem)>;

    /** Renders a loop of exactly length samples that repeats without a seam. A first pass plays
        the events (those before length) and lets everything ring on until it has died away;
        a second pass, on a fresh processor with the same seed and so with the same samples,
        renders exactly length samples and adds what rang on past the end back onto the start,
        the way it sounds when the loop comes round again. settings.seed must be set. Only the
        second pass reaches the sink and settings.meter. */
    Problem renderLoop (const ProcessorFactory& makeProcessor, const EventList& events, RenderSettings settings,
                        juce::int64 length, const BlockSink& sink, ProgressBar* progress = nullptr);
} // namespace render
