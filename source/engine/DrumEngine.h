#pragma once

#include "KitEngine.h"

/** Placeholder engine that renders nothing. */
class DrumEngine : public KitEngine
{
public:
    explicit DrumEngine (juce::int64) {}

    void prepare (double) override {}
    void reset() override {}
    void updateParameters (const juce::AudioProcessorValueTreeState&) override {}
    void trigger (int, int, bool, float, float) override {}
    void stopSound (int) override {}
    void render (const KitOutputs&, int) override {}
    bool isSounding() const override { return false; }

    void setReverbEnabled (bool) noexcept {}
};
