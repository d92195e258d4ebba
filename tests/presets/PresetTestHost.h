#pragma once

#include "kit/ParameterLayout.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace thrumwell_test
{
    /** A bare processor holding the real parameter layout and a preset manager, so preset
        behaviour can be checked without an engine or factory installation at start-up. */
    class PresetTestHost : public juce::AudioProcessor
    {
    public:
        PresetTestHost()
            : state (*this, nullptr, "Thrumwell", createParameterLayout()),
              presets (*this, state, "Thrumwell", ".twpreset")
        {
        }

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
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState state;
        PresetManager presets;
    };
} // namespace thrumwell_test
