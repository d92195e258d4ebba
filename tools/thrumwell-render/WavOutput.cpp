#include "WavOutput.h"

namespace render
{
    int bitsPerSample (SampleFormat format) noexcept
    {
        switch (format)
        {
            case SampleFormat::int16:
                return 16;
            case SampleFormat::int24:
                return 24;
            case SampleFormat::float32:
                return 32; // JUCE's WAV writer stores 32 bits as IEEE float
        }
        return 24;
    }

    WavFileOutput::WavFileOutput (const juce::File& fileToWrite, const juce::String& name, double rate, int channels,
                                  SampleFormat sampleFormat)
        : file (fileToWrite),
          destinationName (name),
          sampleRate (rate),
          numChannels (channels),
          format (sampleFormat)
    {
        channelPointers.calloc ((size_t) juce::jmax (1, numChannels));
    }

    WavFileOutput::~WavFileOutput() { writer.reset(); }

    juce::String checkWavDestination (const juce::File& target)
    {
        const auto path = target.getFullPathName();

        if (target.isDirectory())
            return "cannot write " + path + ": it is a folder";
        if (! target.getParentDirectory().isDirectory())
            return "cannot write " + path + ": the folder " + target.getParentDirectory().getFullPathName()
                   + " does not exist";
        return {};
    }

    juce::String WavFileOutput::open()
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, 1 << 16);
        if (! stream->openedOk())
            return "cannot write " + destinationName + ": " + stream->getStatus().getErrorMessage();

        // Whatever was in the file (an empty temporary one) goes.
        stream->setPosition (0);
        stream->truncate();

        juce::WavAudioFormat wav;
        writer.reset (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample (format), {}, 0));
        if (writer == nullptr)
            return "cannot write " + destinationName + ": no WAV writer for " + juce::String (numChannels)
                   + " channels at " + juce::String (sampleRate) + " Hz";

        stream.release(); // now owned by the writer
        return {};
    }

    bool WavFileOutput::write (const juce::AudioBuffer<float>& buffer, int firstChannel, int numSamples)
    {
        if (writer == nullptr || firstChannel + numChannels > buffer.getNumChannels())
            return false;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            channelPointers[channel] = buffer.getReadPointer (firstChannel + channel);
            if (! sound)
                for (int i = 0; i < numSamples; ++i)
                    if (channelPointers[channel][i] != 0.0f)
                    {
                        sound = true;
                        break;
                    }
        }

        written += numSamples;
        return writer->writeFromFloatArrays (channelPointers.get(), numChannels, numSamples);
    }

    juce::String WavFileOutput::finish()
    {
        if (writer == nullptr)
            return "cannot write " + destinationName;

        if (! writer->flush())
            return "cannot write " + destinationName + " (is the disk full?)";

        writer.reset(); // completes the header and closes the file

        // The header is written last; a full disk shows only in the size the file ended up with.
        const auto headerAndData = (juce::int64) 44 + written * numChannels * (bitsPerSample (format) / 8);
        if (file.getSize() < headerAndData)
            return "cannot write " + destinationName + " (is the disk full?)";

        return {};
    }

    juce::String writeWavFile (const juce::AudioBuffer<float>& buffer, const juce::File& fileToWrite,
                               const juce::String& destinationName, double sampleRate, SampleFormat format)
    {
        WavFileOutput output (fileToWrite, destinationName, sampleRate, buffer.getNumChannels(), format);

        auto problem = output.open();
        if (problem.isNotEmpty())
            return problem;

        if (! output.write (buffer, 0, buffer.getNumSamples()))
            return "cannot write " + destinationName + " (is the disk full?)";

        return output.finish();
    }
} // namespace render
