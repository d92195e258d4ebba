#include "OfflineRender.h"

juce::AudioBuffer<float> renderHit (KitEngine&, int, double, float, double)
{
    return {};
}
