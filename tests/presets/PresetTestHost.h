#pragma once

#include "kit/ParameterLayout.h"
#include "presets/PresetManager.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace thrumwell_test
{
    /** A bare processor holding the real parameter layout and a preset manager, so preset
        behaviour can be checked without an engine or factory installation at start-up. */
    class PresetTestHost : public BareProcessor
    {
    public:
        PresetTestHost()
            : state (*this, nullptr, "Thrumwell", createParameterLayout()),
              presets (*this, state, "Thrumwell", ".twpreset")
        {}

        float value (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

        void set (const juce::String& id, float realValue)
        {
            auto* parameter = state.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
        }

        float defaultOf (const juce::String& id) const
        {
            auto* parameter = state.getParameter (id);
            return parameter->convertFrom0to1 (parameter->getDefaultValue());
        }

        const juce::String getName() const override { return "PresetTestHost"; }

        juce::AudioProcessorValueTreeState state;
        PresetManager presets;
    };
} // namespace thrumwell_test
