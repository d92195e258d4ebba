/*
 * Reduces each value it is given to exactly 0 or 1, with 0.5 counting as on, and keeps it in an
 * atomic.
 */
#include "SwitchParameter.h"

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                  bool defaultValue)
    : juce::AudioParameterBool (parameterID, parameterName, defaultValue),
      snapped (defaultValue ? 1.0f : 0.0f)
{}

float SwitchParameter::getValue() const { return snapped.load(); }

void SwitchParameter::setValue (float newValue) { snapped.store (newValue >= 0.5f ? 1.0f : 0.0f); }
