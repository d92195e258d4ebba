// The shared JUCE code is built without FLAC; this file compiles JUCE's FLAC codec once more,
// here only, against Debian's libFLAC instead of the copy JUCE bundles.
#undef JUCE_USE_FLAC
#define JUCE_USE_FLAC 1
#define JUCE_INCLUDE_FLAC_CODE 0

#include "FlacFormat.h"

#include <juce_audio_formats/codecs/juce_FlacAudioFormat.cpp>

namespace render
{
    std::unique_ptr<juce::AudioFormat> makeFlacFormat() { return std::make_unique<juce::FlacAudioFormat>(); }

    bool isFlacName (const juce::File& file) { return file.getFileExtension().equalsIgnoreCase (".flac"); }

    juce::String checkMixFileName (const juce::File& output, bool floatSamples)
    {
        const auto extension = output.getFileExtension().toLowerCase();
        const auto name = "-o " + output.getFileName() + ": ";
        if (extension == ".flac" && floatSamples)
            return name + "FLAC holds 16- or 24-bit samples (--bits 16 or 24)";
        if (extension.isNotEmpty() && extension != ".wav" && extension != ".wave" && extension != ".flac")
            return name + "thrumwell-render writes .wav and .flac files, not " + extension
                   + " (for other formats, pipe -o - into an encoder)";
        return {};
    }
} // namespace render
