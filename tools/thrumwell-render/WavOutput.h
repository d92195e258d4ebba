#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace render
{
    /** Streams audio into one WAV file. The file is normally a temporary one that OutputFiles
        moves into place once the whole run has succeeded; texts name the destination the
        user gave. */
    class WavFileOutput
    {
    public:
        WavFileOutput (const juce::File& fileToWrite, const juce::String& destinationName, double sampleRate,
                       int numChannels, SampleFormat format);
        ~WavFileOutput();

        /** Opens the file; returns an error text. */
        juce::String open();

        /** Appends numSamples frames from numChannels channels of the buffer, starting at
            channel firstChannel. */
        bool write (const juce::AudioBuffer<float>& buffer, int firstChannel, int numSamples);

        /** Completes the header and closes the file; returns an error text. */
        juce::String finish();

        /** True once a sample other than zero has been written. */
        bool hasSound() const noexcept { return sound; }

        juce::int64 samplesWritten() const noexcept { return written; }

    private:
        juce::File file;
        juce::String destinationName;
        double sampleRate;
        int numChannels;
        SampleFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        juce::HeapBlock<const float*> channelPointers;
        bool sound = false;
        juce::int64 written = 0;
    };

    /** Why a WAV file cannot go to target (it is a folder, or its folder is missing), or an
        empty text. */
    juce::String checkWavDestination (const juce::File& target);

    /** Writes a whole buffer into fileToWrite; returns an error text naming destinationName. */
    juce::String writeWavFile (const juce::AudioBuffer<float>& buffer, const juce::File& fileToWrite,
                               const juce::String& destinationName, double sampleRate, SampleFormat format);

    int bitsPerSample (SampleFormat format) noexcept;
} // namespace render
