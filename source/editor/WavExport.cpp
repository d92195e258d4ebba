#include "editor/WavExport.h"

#include "presets/AtomicFile.h"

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

    bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& destination, double sampleRate,
                   int bitsPerSample)
    {
        if (audio.getNumChannels() == 0 || audio.getNumSamples() == 0)
            return false;

        if (destination.existsAsFile() && ! destination.hasWriteAccess())
            return false;

        // Made in memory (a 12 s hit is about 3 MB), so the file itself is written in one
        // checked step by the same code as every other file the plug-in replaces.
        juce::MemoryBlock bytes;
        {
            auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
            if (writer == nullptr)
                return false;

            stream.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return false;
        } // the writer's destructor writes the final header

        return AtomicFile::replaceWithData (destination, bytes.getData(), bytes.getSize());
    }
} // namespace WavExport
