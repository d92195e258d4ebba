#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>
#include <vector>

/** The numbers behind the wave view: which part of a render it shows, the drawn columns, the
    peak and the figures line. Pure functions of the render, so they are tested without a
    window. Renders for the view are always made at 44.1 kHz. */
namespace WaveFigures
{
    constexpr double renderRate = 44100.0;

    /** Samples shown: the dry sound plus 15 %, never more than the wet render (at least 1). */
    int spanSamples (int wetLength, int dryLength) noexcept;

    /** Per column, the (minimum, maximum) of the mono mix over its share of the first
        `span` samples; both start at 0, so every column touches the zero line. */
    std::vector<std::pair<float, float>> columns (const juce::AudioBuffer<float>& wet, int span, int numColumns);

    /** The largest absolute sample over every channel in dB, -100 for silence or nothing. */
    float peakDb (const juce::AudioBuffer<float>& wet);

    /** A peak this high means the output clips: the figures turn red and say so. */
    bool isClipping (float peakDb) noexcept;

    /** "412 ms" below two seconds, "2.00 s" from there on. */
    juce::String lengthText (double ms);

    /** The figures line: the dry length, the reverb tail when it adds noticeably, the peak,
        and the clipping hint. */
    juce::String figuresText (double dryMs, double wetMs, float peakDb);

    /** Spacing of the time grid in seconds for a view covering spanSeconds. */
    double gridStep (double spanSeconds) noexcept;
} // namespace WaveFigures
