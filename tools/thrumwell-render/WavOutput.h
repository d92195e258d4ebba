#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace render
{
    /** Streams audio into a WAV file that appears under its final name only when it is
        complete: it is written as a temporary file beside the destination and moved into place
        by commit(). Destroyed without a commit, it deletes the temporary file. */
    class WavFileOutput
    {
    public:
        WavFileOutput (const juce::File& destination, double sampleRate, int numChannels, SampleFormat format);
        ~WavFileOutput();

        /** Opens the temporary file; returns an error text naming the destination. */
        juce::String open();

        /** Appends numSamples frames from the first numChannels channels of the given buffer,
            starting at channel firstChannel. */
        bool write (const juce::AudioBuffer<float>& buffer, int firstChannel, int numSamples);

        /** Finishes the file and moves it to its destination; returns an error text. */
        juce::String commit();

        const juce::File& destination() const noexcept { return target; }

    private:
        juce::File target;
        double sampleRate;
        int numChannels;
        SampleFormat format;
        std::unique_ptr<juce::TemporaryFile> temporary;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        juce::HeapBlock<const float*> channelPointers;
    };

    /** Writes a whole buffer with WavFileOutput; returns an error text (empty on success). */
    juce::String writeWavFile (const juce::AudioBuffer<float>& buffer, const juce::File& destination, double sampleRate,
                               SampleFormat format);

    int bitsPerSample (SampleFormat format) noexcept;
} // namespace render
