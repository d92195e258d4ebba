#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
    /** True when the whole text is one decimal number (sign, digits, point, exponent). */
    bool parseNumber (const juce::String& text, double& result);

    /** Turns a value typed in the parameter's own units into its normalised value: a number
        (optionally followed by the unit, or "kHz" for a Hz parameter), a choice name or index,
        On/Off for a switch, or a word the parameter itself shows at an end of its range (such
        as "Off" or "Open"). Returns an error text, empty on success. */
    juce::String parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                      float& normalised);

    /** Applies "ID=VALUE" to the state; returns an error text, empty on success. */
    juce::String applySetting (juce::AudioProcessorValueTreeState& state, const juce::String& assignment);

    /** The range as the listing shows it: "30 .. 120 Hz", "Noise | Tick | Pulse", "Off | On". */
    juce::String describeRange (const juce::RangedAudioParameter& parameter);
} // namespace render
