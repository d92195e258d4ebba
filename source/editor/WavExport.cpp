#include "editor/WavExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace WavExport
{
    juce::File exportsFolder (const juce::String& kitName)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Varnhollow")
                                .getChildFile (kitName)
                                .getChildFile ("Exports");
        folder.createDirectory();
        return folder;
    }

    juce::String exportFileName (const juce::String& presetName, const juce::String& soundName)
    {
        const auto shortName =
            presetName.containsChar ('/') ? presetName.fromLastOccurrenceOf ("/", false, false) : presetName;
        return juce::File::createLegalFileName (shortName + " - " + soundName + ".wav");
    }

    namespace
    {
        // Everything up to the point where the finished temporary file may replace the
        // destination: the samples, the final header and an fsync, each checked.
        bool writeComplete (const juce::AudioBuffer<float>& audio, const juce::File& file, double sampleRate,
                            int bitsPerSample)
        {
            auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
            if (! stream->openedOk())
                return false;

            auto* fileStream = stream.get();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                fileStream, sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
            if (writer == nullptr)
                return false;

            stream.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
                return false;

            // FileOutputStream::flush reports nothing itself: a short write of its buffer only
            // shows in the file's size, a failed fsync in its status. (The size may be one byte
            // more: the header pads an odd data length.)
            const auto length = fileStream->getPosition();
            fileStream->flush();
            if (fileStream->getStatus().failed() || file.getSize() < length)
                return false;

            writer.reset(); // rewrites the same header and closes the file
            return true;
        }
    } // namespace

    bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& destination, double sampleRate,
                   int bitsPerSample)
    {
        if (audio.getNumChannels() == 0 || audio.getNumSamples() == 0)
            return false;

        if (destination.existsAsFile() && ! destination.hasWriteAccess())
            return false;

        juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);
        if (! writeComplete (audio, temporary.getFile(), sampleRate, bitsPerSample))
            return false; // the temporary file is deleted with it

        if (destination.isDirectory())
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }
} // namespace WavExport
