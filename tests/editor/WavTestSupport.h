#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace editor_test
{
    struct WavContents
    {
        bool ok = false;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool isFloat = false;
        juce::AudioBuffer<float> audio;
    };

    /** Reads a WAV back with JUCE's own reader. */
    WavContents readWav (const juce::File& file);

    /** An empty folder of that name inside the test run's temporary home. */
    juce::File freshFolder (const juce::String& name);

    /** The largest sample difference of two buffers of the same shape (infinity otherwise). */
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    /** Whether this test runs with root's power to ignore file permissions. */
    bool runningAsRoot();

    /** Files and folders directly inside a folder, hidden ones included. */
    juce::StringArray namesIn (const juce::File& folder);
} // namespace editor_test
