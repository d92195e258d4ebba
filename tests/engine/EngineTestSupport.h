#pragma once

#include "engine/DrumEngine.h"
#include "kit/ParameterTable.h"

#include <array>
#include <vector>

namespace engine_test
{
    constexpr double sampleRate = 48000.0;

    /** The plug-in's parameters as raw values, set the way a host would set them (through the
        parameter's normalised range), and the KitParams snapshot an engine gets from them. */
    class ParameterTree
    {
    public:
        ParameterTree();

        /** Sets a parameter by ID to a plain (denormalised) value, as a host or the editor would. */
        void set (const juce::String& id, float plainValue);
        float get (const juce::String& id) const;

        KitParams snapshot() const;

    private:
        std::array<float, (size_t) numParameters> rawValues {};
    };

    /** A stereo recording of everything an engine wrote: all sounds into one pair, the reverb
        return into another. */
    struct Recording
    {
        std::vector<float> left, right, reverbLeft, reverbRight;

        int size() const { return (int) left.size(); }
        std::vector<float> mixLeft() const;
        std::vector<float> mixRight() const;
    };

    /** Renders numSamples in render calls of the given sizes (cycled); a size of 0 means one call. */
    void renderInto (KitEngine& engine, Recording& recording, int numSamples, const std::vector<int>& callSizes = {});
    Recording render (KitEngine& engine, int numSamples, const std::vector<int>& callSizes = {});

    int samplesFor (double seconds);

    float peak (const std::vector<float>& signal, int start = 0, int end = -1);
    float rms (const std::vector<float>& signal, int start, int end);
    double decibels (double gain);

    /** Frequency from the positive-going zero crossings between start and end. */
    double zeroCrossingFrequency (const std::vector<float>& signal, int start, int end, double rate = sampleRate);

    double correlation (const std::vector<float>& a, const std::vector<float>& b, int start, int end);
} // namespace engine_test
