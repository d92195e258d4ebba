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

    WavFileOutput::WavFileOutput (const juce::File& destination, double rate, int channels, SampleFormat sampleFormat)
        : target (destination),
          sampleRate (rate),
          numChannels (channels),
          format (sampleFormat)
    {
        channelPointers.calloc ((size_t) juce::jmax (1, numChannels));
    }

    WavFileOutput::~WavFileOutput()
    {
        writer.reset();
        temporary.reset(); // deletes the unfinished file
    }

    juce::String WavFileOutput::open()
    {
        const auto path = target.getFullPathName();

        if (target.isDirectory())
            return "cannot write " + path + ": it is a folder";
        if (! target.getParentDirectory().isDirectory())
            return "cannot write " + path + ": the folder " + target.getParentDirectory().getFullPathName()
                   + " does not exist";

        temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);

        auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile(), 1 << 16);
        if (! stream->openedOk())
            return "cannot write " + path + ": " + stream->getStatus().getErrorMessage();

        juce::WavAudioFormat wav;
        writer.reset (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample (format), {}, 0));
        if (writer == nullptr)
            return "cannot write " + path + ": no WAV writer for " + juce::String (numChannels) + " channels at "
                   + juce::String (sampleRate) + " Hz";

        stream.release(); // now owned by the writer
        return {};
    }

    bool WavFileOutput::write (const juce::AudioBuffer<float>& buffer, int firstChannel, int numSamples)
    {
        if (writer == nullptr || firstChannel + numChannels > buffer.getNumChannels())
            return false;

        for (int channel = 0; channel < numChannels; ++channel)
            channelPointers[channel] = buffer.getReadPointer (firstChannel + channel);

        return writer->writeFromFloatArrays (channelPointers.get(), numChannels, numSamples);
    }

    juce::String WavFileOutput::commit()
    {
        const auto path = target.getFullPathName();
        if (writer == nullptr || temporary == nullptr)
            return "cannot write " + path;

        if (! writer->flush())
            return "cannot write " + path + " (is the disk full?)";

        writer.reset(); // finishes the header and closes the file

        if (! temporary->overwriteTargetFileWithTemporary())
            return "cannot move the finished file to " + path;

        temporary.reset();
        return {};
    }

    juce::String writeWavFile (const juce::AudioBuffer<float>& buffer, const juce::File& destination, double sampleRate,
                               SampleFormat format)
    {
        WavFileOutput output (destination, sampleRate, buffer.getNumChannels(), format);

        auto problem = output.open();
        if (problem.isNotEmpty())
            return problem;

        if (! output.write (buffer, 0, buffer.getNumSamples()))
            return "cannot write " + destination.getFullPathName() + " (is the disk full?)";

        return output.commit();
    }
} // namespace render
