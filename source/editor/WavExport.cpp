#include "editor/WavExport.h"

#include "presets/AtomicFile.h"
#include "presets/XmlReading.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace WavExport
{
    juce::File exportsFolder (const juce::String& kitName)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Varnhollow")
                                .getChildFile (kitName)
                                .getChildFile ("Exports");
        AtomicFile::createFolder (folder);
        return folder;
    }

    juce::File dragFolder (const juce::String& kitName)
    {
        const auto folder = exportsFolder (kitName).getChildFile ("Dragged");
        AtomicFile::createFolder (folder);
        return folder;
    }

    namespace
    {
        // The preset's own name (after its last "/") as the start of a file name that ends in
        // tail: legal characters only, no leading dot (a hidden file) or space, and cut from its
        // end so that the whole name stays within 128 characters and maxNameBytes bytes.
        juce::String presetPart (const juce::String& presetName, const juce::String& tail)
        {
            constexpr int maxCharacters = 128;

            auto part = juce::File::createLegalFileName (
                presetName.containsChar ('/') ? presetName.fromLastOccurrenceOf ("/", false, false) : presetName);

            while (part.startsWithChar ('.') || part.startsWithChar (' '))
                part = part.substring (1);

            const auto fits = [&tail] (const juce::String& candidate)
            {
                const auto name = candidate + tail;
                return name.length() <= maxCharacters && (int) name.getNumBytesAsUTF8() <= AtomicFile::maxNameBytes;
            };

            while (part.isNotEmpty() && ! fits (part))
                part = part.dropLastCharacters (1);

            return part.trimEnd();
        }
    } // namespace

    juce::String exportFileName (const juce::String& presetName, const juce::String& soundName)
    {
        const auto sound = juce::File::createLegalFileName (soundName) + ".wav";
        const auto preset = presetPart (presetName, " - " + sound);
        return AtomicFile::limitNameBytes (preset.isEmpty() ? sound : preset + " - " + sound);
    }

    juce::String presetFileName (const juce::String& presetName, const juce::String& extension)
    {
        const auto preset = presetPart (presetName, extension);
        return AtomicFile::limitNameBytes ((preset.isEmpty() ? juce::String ("Preset") : preset) + extension);
    }

    namespace
    {
        bool makeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                      juce::MemoryBlock& bytes)
        {
            if (audio.getNumChannels() == 0 || audio.getNumSamples() == 0)
                return false;

            auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
            if (writer == nullptr)
                return false;

            stream.release(); // the writer owns it now
            return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            // the writer's destructor writes the final header
        }

        bool holdsExactly (const juce::File& file, const juce::MemoryBlock& bytes)
        {
            juce::MemoryBlock existing;
            return file.getSize() == (juce::int64) bytes.getSize()
                   && XmlReading::readRegularFile (file, bytes.getSize(), existing) && existing == bytes;
        }
    } // namespace

    bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& destination, double sampleRate,
                   int bitsPerSample)
    {
        if (destination.existsAsFile() && ! destination.hasWriteAccess())
            return false;

        // Made in memory (a 12 s hit is about 3 MB), so the file itself is written in one
        // checked step by the same code as every other file the plug-in replaces.
        juce::MemoryBlock bytes;
        return makeWav (audio, sampleRate, bitsPerSample, bytes)
               && AtomicFile::replaceWithData (destination, bytes.getData(), bytes.getSize());
    }

    juce::File writeNewWav (const juce::AudioBuffer<float>& audio, const juce::File& folder,
                            const juce::String& fileName, double sampleRate, int bitsPerSample)
    {
        juce::MemoryBlock bytes;
        if (! makeWav (audio, sampleRate, bitsPerSample, bytes))
            return {};

        return writeNewFile (bytes, folder, fileName);
    }

    juce::File writeNewFile (const juce::MemoryBlock& bytes, const juce::File& folder, const juce::String& fileName)
    {
        if (bytes.isEmpty() || ! folder.isDirectory())
            return {};

        const auto first = folder.getChildFile (fileName);
        juce::File newest;

        for (int n = 1; n <= 10000; ++n)
        {
            const auto candidate = n == 1 ? first
                                          : folder.getChildFile (first.getFileNameWithoutExtension() + " ("
                                                                 + juce::String (n) + ")" + first.getFileExtension());

            if (! candidate.exists())
            {
                // The same sound dragged again unchanged: the file it made is still right.
                if (newest != juce::File() && holdsExactly (newest, bytes))
                    return newest;

                if (AtomicFile::createWithData (candidate, bytes.getData(), bytes.getSize()))
                    return candidate;

                if (! candidate.exists())
                    return {}; // a real failure, not another writer taking the name first
            }

            newest = candidate;
        }

        return {};
    }
} // namespace WavExport
