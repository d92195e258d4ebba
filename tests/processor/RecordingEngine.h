#pragma once

#include "engine/KitEngine.h"

#include <juce_core/juce_core.h>

#include <vector>

/** A test engine that logs every call with the number of samples rendered before it, and
    writes recognisable signals: each trigger puts an impulse of `impulseLevel` at the start of
    the next rendered chunk of its sound's pair; `constantLevel` is added to every sample of
    sound 0's pair and `reverbLevel` to every sample of the reverb pair. */
class RecordingEngine : public KitEngine
{
public:
    enum class Call
    {
        prepare,
        update,
        trigger,
        stopSound,
        release,
        setTempo
    };

    struct Event
    {
        Call call;
        int sound = -1;
        int variant = 0;
        bool living = false;
        float velocity = 0.0f;
        float semitones = 0.0f;
        double value = 0.0;
        juce::int64 renderedBefore = 0;
    };

    void prepare (double sampleRate) override { log ({ Call::prepare, -1, 0, false, 0, 0, sampleRate }); }
    void reset() override {}
    void setParameters (const KitParams&) noexcept override { log ({ Call::update }); }
    void setReverbEnabled (bool) noexcept override {}

    void trigger (int sound, int variant, bool living, float velocity, float semitones) override
    {
        log ({ Call::trigger, sound, variant, living, velocity, semitones });
        if (juce::isPositiveAndBelow (sound, KitOutputs::maxSounds))
            pendingImpulse[sound] = true;
    }

    void stopSound (int sound) override { log ({ Call::stopSound, sound }); }
    void release (int sound) override { log ({ Call::release, sound }); }
    void setTempo (double bpm) override { log ({ Call::setTempo, -1, 0, false, 0, 0, bpm }); }

    void render (const KitOutputs& outputs, int numSamples) override
    {
        renderSizes.push_back (numSamples);
        for (int s = 0; s < KitOutputs::maxSounds; ++s)
        {
            if (pendingImpulse[s] && outputs.left[s] != nullptr)
            {
                outputs.left[s][0] += impulseLevel;
                outputs.right[s][0] += impulseLevel;
                pendingImpulse[s] = false;
            }
        }

        for (int i = 0; i < numSamples; ++i)
        {
            if (outputs.left[0] != nullptr)
            {
                outputs.left[0][i] += constantLevel;
                outputs.right[0][i] += constantLevel;
            }
            outputs.reverbLeft[i] += reverbLevel;
            outputs.reverbRight[i] += reverbLevel;
        }

        rendered += numSamples;
    }

    bool isSounding() const override { return false; }

    std::vector<Event> eventsOf (Call call) const
    {
        std::vector<Event> result;
        for (const auto& e : events)
            if (e.call == call)
                result.push_back (e);
        return result;
    }

    void clearLog()
    {
        events.clear();
        renderSizes.clear();
    }

    std::vector<Event> events;
    std::vector<int> renderSizes;
    juce::int64 rendered = 0;
    float impulseLevel = 0.5f;
    float constantLevel = 0.0f;
    float reverbLevel = 0.0f;

private:
    void log (Event e)
    {
        e.renderedBefore = rendered;
        events.push_back (e);
    }

    bool pendingImpulse[KitOutputs::maxSounds] {};
};
