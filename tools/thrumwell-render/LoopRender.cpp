#include "LoopRender.h"

#include "Progress.h"
#include "processor/KitProcessor.h"

namespace render
{
    Problem renderLoop (const ProcessorFactory& makeProcessor, const EventList& events, RenderSettings settings,
                        juce::int64 length, const BlockSink& sink, ProgressBar* progress)
    {
        jassert (settings.seed.has_value() && length > 0);

        // The loop ends where the file does, so whatever lies beyond belongs to the next round.
        auto loopEvents = events;
        loopEvents.events.erase (std::remove_if (loopEvents.events.begin(), loopEvents.events.end(),
                                                 [length] (const TimedEvent& event) { return event.sample >= length; }),
                                 loopEvents.events.end());
        loopEvents.lastEventSample = loopEvents.events.empty() ? 0 : loopEvents.events.back().sample;
        loopEvents.endOfTrackSample = length;

        // The longest tail an automatic render lets ring, folded as often as it spans the loop.
        const auto longestTail =
            (juce::int64) std::ceil (maxAutomaticTailSeconds * settings.sampleRate) + settings.blockSize;
        const auto foldLength = (int) juce::jmin (length, longestTail);
        juce::AudioBuffer<float> fold;
        juce::int64 position = 0;

        auto firstPass = settings;
        firstPass.tailSeconds.reset();
        firstPass.exactLength.reset();
        firstPass.meter = nullptr;

        Problem problem;
        auto processor = makeProcessor (problem);
        if (processor == nullptr)
            return problem;

        if (progress != nullptr)
            progress->setSpan (0.0, 0.5);

        problem = renderEvents (
            *processor, loopEvents, firstPass,
            [&] (const juce::AudioBuffer<float>& block, int numSamples)
            {
                if (fold.getNumChannels() != block.getNumChannels())
                {
                    fold.setSize (block.getNumChannels(), foldLength);
                    fold.clear();
                }

                if (position + numSamples <= length)
                {
                    position += numSamples;
                    return true;
                }

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto sample = position + i;
                    if (sample < length)
                        continue;

                    const auto target = (int) ((sample - length) % length);
                    if (target >= foldLength)
                        continue;

                    for (int channel = 0; channel < block.getNumChannels(); ++channel)
                        fold.addSample (channel, target, block.getSample (channel, i));
                }

                position += numSamples;
                return true;
            },
            progress);

        if (problem.failed())
            return problem;

        processor = makeProcessor (problem);
        if (processor == nullptr)
            return problem;

        if (progress != nullptr)
            progress->setSpan (0.5, 0.5);

        auto secondPass = settings;
        secondPass.tailSeconds.reset();
        secondPass.exactLength = length;
        position = 0;
        juce::AudioBuffer<float> withTail;

        problem = renderEvents (
            *processor, loopEvents, secondPass,
            [&] (const juce::AudioBuffer<float>& block, int numSamples)
            {
                withTail.makeCopyOf (block, true);
                const auto overlap =
                    (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, foldLength - position);
                if (overlap > 0 && fold.getNumChannels() == block.getNumChannels())
                    for (int channel = 0; channel < block.getNumChannels(); ++channel)
                        withTail.addFrom (channel, 0, fold, channel, (int) position, overlap);

                position += numSamples;
                return sink (withTail, numSamples);
            },
            progress);

        if (progress != nullptr)
            progress->setSpan (0.0, 1.0);

        return problem;
    }
} // namespace render
