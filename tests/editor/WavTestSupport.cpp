/*
 * Helpers for editor tests that work with audio files on disk: a test gets an empty folder, lists
 * what lands in it, reads a WAV back and compares its samples with a buffer. The functions share
 * no state beyond the folders themselves.
 */
#include "WavTestSupport.h"

#include "support/TestEnvironment.h"

#include <unistd.h>

namespace editor_test
{
    WavContents readWav (const juce::File& file)
    {
        WavContents contents;
        juce::WavAudioFormat wav;
        // Passing true deletes the stream when no reader can be made; otherwise the reader owns
        // it. That failure returns contents with ok still false.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        if (reader == nullptr)
            return contents;

        contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        contents.ok = reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        contents.sampleRate = reader->sampleRate;
        contents.bitsPerSample = (int) reader->bitsPerSample;
        contents.isFloat = reader->usesFloatingPointData;
        return contents;
    }

    juce::File freshFolder (const juce::String& name)
    {
        auto folder = thrumwell_test::temporaryHome().getChildFile ("work").getChildFile (name);
        // Write access is restored throughout the old tree first, since read-only entries could
        // make the delete fail.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Infinity makes any finite tolerance check fail on a shape mismatch.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::numeric_limits<float>::infinity();

        float worst = 0.0f;
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return worst;
    }

    bool runningAsRoot() { return ::geteuid() == 0; }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // Directory order is unspecified, so a case-sensitive sort gives tests a fixed list.
        names.sort (false);
        return names;
    }
} // namespace editor_test
