#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** An on/off parameter that holds exactly 0 or 1. juce::AudioParameterBool keeps whatever
    float a host writes (0.4 reads as off but stays 0.4), and the value-tree state skips a
    restored value whose snapped form already matches, so a host could read back a raw value
    from before the restore instead of what was saved. Here every write is snapped at once.

    It still is a juce::AudioParameterBool for everything that asks (the same texts, steps and
    range), but the value lives here: read it through getValue() or this class's get(), never
    through AudioParameterBool::get() on a base pointer. setValue may run on the audio thread
    (a host's automation); it only stores an atomic. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    SwitchParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue);

    bool get() const noexcept { return snapped.load() >= 0.5f; }
    operator bool() const noexcept { return get(); }

    float getValue() const override;
    void setValue (float newValue) override;

private:
    std::atomic<float> snapped;
};
