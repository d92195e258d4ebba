#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace render
{
    /** JUCE's FLAC format (reader and writer), built into the renderer alone against the
        system's libFLAC: the plug-ins never carry it. */
    std::unique_ptr<juce::AudioFormat> makeFlacFormat();

    /** True for a file name the renderer writes as FLAC (".flac", in any case). */
    bool isFlacName (const juce::File& file);

    /** Why the mix cannot be written under this name, or an empty text: it is a WAV file, or
        FLAC for a name ending in ".flac" (16 or 24 bits); other kinds of file are refused
        rather than written as WAV under their name. */
    juce::String checkMixFileName (const juce::File& output, bool floatSamples);
} // namespace render
