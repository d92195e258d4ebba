/*
 * Gives engine tests their parameters, recordings and measurements. A ParameterTree keeps one
 * plain value per row of parameterTable, and its snapshot turns them into the KitParams an engine
 * takes. renderInto then runs the engine in calls of chosen sizes and appends the output to a
 * Recording, with the dry sound and the reverb in separate channels. The remaining functions
 * reduce a channel, or a range of it, to a number a test can compare.
 */
#include "EngineTestSupport.h"

#include <cmath>
#include <numeric>

namespace engine_test
{
    namespace
    {
        // Row of the id in parameterTable, which is also its index in rawValues, or -1 if there is
        // none.
        int indexOf (const juce::String& id)
        {
            for (int i = 0; i < numParameters; ++i)
                if (id == parameterTable[i].id)
                    return i;

            return -1;
        }

        // What the parameter object stores when a host sets it to this plain value.
        float legalised (const ParameterSpec& spec, float plainValue)
        {
            if (spec.recipe == ParameterRecipe::toggle)
                return plainValue >= 0.5f ? 1.0f : 0.0f;

            // RangedAudioParameter's own round trip: snapped to the interval both ways.
            const auto range = spec.normalisableRange();
            // Float rounding can carry the normalised value slightly outside 0 to 1 or bring the
            // converted one back slightly off its step, hence the clamp and the second snap.
            const auto normalised = range.convertTo0to1 (range.snapToLegalValue (plainValue));
            return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
        }
    } // namespace

    ParameterTree::ParameterTree()
    {
        // Defaults go in as the table writes them, without passing through legalised.
        for (int i = 0; i < numParameters; ++i)
            rawValues[(size_t) i] = parameterTable[i].defaultValue;
    }

    // An unknown id stops a debug build at the assertion and otherwise changes nothing.
    void ParameterTree::set (const juce::String& id, float plainValue)
    {
        const auto index = indexOf (id);
        jassert (index >= 0);

        if (index >= 0)
            rawValues[(size_t) index] = legalised (parameterTable[index], plainValue);
    }

    // Returns the legalised value, which may differ from the one passed to set. An unknown id
    // gives 0, the same as a parameter that is 0.
    float ParameterTree::get (const juce::String& id) const
    {
        const auto index = indexOf (id);
        return index >= 0 ? rawValues[(size_t) index] : 0.0f;
    }

    // Each call fills a new KitParams from the values held at that moment, so an engine needs a
    // new snapshot after a later set.
    KitParams ParameterTree::snapshot() const
    {
        KitParams params;
        for (int i = 0; i < numParameters; ++i)
            parameterTable[i].field.apply (params, rawValues[(size_t) i]);
        return params;
    }

    //==============================================================================
    std::vector<float> Recording::mixLeft() const
    {
        // The reverb channel must be at least as long as the dry one; renderInto resizes all four
        // to one length.
        auto out = left;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += reverbLeft[i];
        return out;
    }

    std::vector<float> Recording::mixRight() const
    {
        auto out = right;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += reverbRight[i];
        return out;
    }

    void renderInto (KitEngine& engine, Recording& recording, int numSamples, const std::vector<int>& callSizes)
    {
        // Read before the resize, as this is where the new samples begin.
        const auto start = recording.size();
        // All resizing comes before the loop takes pointers, since it may move the buffers.
        for (auto* channel : { &recording.left, &recording.right, &recording.reverbLeft, &recording.reverbRight })
            channel->resize ((size_t) (start + numSamples), 0.0f);

        int done = 0;
        size_t sizeIndex = 0;

        while (done < numSamples)
        {
            // Sizes repeat in a cycle, and the last call is cut to fit. For 1000 samples with { 7,
            // 300, 13, 1, 511, 64 }, the first six calls make 896, the next 7 makes 903, and the
            // following 300 becomes 97. An empty list or a size of 0 or less asks for everything
            // left.
            auto size = callSizes.empty() ? numSamples : callSizes[sizeIndex++ % callSizes.size()];
            size = std::min (size <= 0 ? numSamples : size, numSamples - done);

            KitOutputs outputs;
            // Every sound gets the same dry pair, so the recording holds their sum provided that
            // render adds to its buffers; they start out as zeros.
            for (int i = 0; i < KitOutputs::maxSounds; ++i)
            {
                outputs.left[i] = recording.left.data() + start + done;
                outputs.right[i] = recording.right.data() + start + done;
            }
            outputs.reverbLeft = recording.reverbLeft.data() + start + done;
            outputs.reverbRight = recording.reverbRight.data() + start + done;

            engine.render (outputs, size);
            done += size;
        }
    }

    Recording render (KitEngine& engine, int numSamples, const std::vector<int>& callSizes)
    {
        Recording recording;
        renderInto (engine, recording, numSamples, callSizes);
        return recording;
    }

    // Rounds to the nearest sample, so a product that falls just short of a whole number does not
    // lose one.
    int samplesFor (double seconds) { return (int) std::lround (seconds * sampleRate); }

    float peak (const std::vector<float>& signal, int start, int end)
    {
        // A negative end means the whole rest of the signal. An empty range gives 0.
        if (end < 0)
            end = (int) signal.size();

        float result = 0.0f;
        for (int i = start; i < end; ++i)
            result = std::max (result, std::abs (signal[(size_t) i]));
        return result;
    }

    float rms (const std::vector<float>& signal, int start, int end)
    {
        double sum = 0.0;
        for (int i = start; i < end; ++i)
            sum += (double) signal[(size_t) i] * signal[(size_t) i];
        // The divisor of at least 1 makes an empty range give 0 instead of dividing by zero.
        return (float) std::sqrt (sum / std::max (1, end - start));
    }

    // For amplitudes: 0.5 gives about -6 dB. The floor keeps the logarithm finite, so silence
    // reads -240 dB.
    double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

    // Averages over whole periods between the first and last rising crossings. At a rate of 48000,
    // crossings at 10.5, 490.5 and 970.5 make 2 periods in 960 samples, or 100 Hz.
    double zeroCrossingFrequency (const std::vector<float>& signal, int start, int end, double rate)
    {
        int first = -1, last = -1, count = 0;
        double firstPosition = 0.0, lastPosition = 0.0;

        for (int i = start + 1; i < end; ++i)
        {
            const auto a = signal[(size_t) i - 1], b = signal[(size_t) i];
            if (a < 0.0f && b >= 0.0f)
            {
                // With a = -0.25 and b = 0.75 the crossing lies a quarter of the way from sample i
                // - 1 to i. The condition above makes b - a positive, so the division is defined.
                const auto position = (i - 1) + (double) -a / ((double) b - a); // interpolated crossing
                if (first < 0)
                {
                    first = i;
                    firstPosition = position;
                }
                else
                {
                    // The first crossing just opens the measurement, so count is the number of
                    // periods, one less than the crossings.
                    ++count;
                }
                last = i;
                lastPosition = position;
            }
        }

        // Fewer than two crossings enclose no period.
        if (count == 0 || last == first)
            return 0.0;

        return count * rate / (lastPosition - firstPosition);
    }

    // Independent of level: for b = -2a the sums are -2S, S and 4S, which gives -2S / 2S = -1. The
    // mean is not removed, so a constant offset counts as likeness. If either range is silent the
    // result is 0.
    double correlation (const std::vector<float>& a, const std::vector<float>& b, int start, int end)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = start; i < end; ++i)
        {
            ab += (double) a[(size_t) i] * b[(size_t) i];
            aa += (double) a[(size_t) i] * a[(size_t) i];
            bb += (double) b[(size_t) i] * b[(size_t) i];
        }
        return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
    }
} // namespace engine_test
