#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int ownParameters = 89;

    juce::Array<juce::AudioProcessorParameter*> switches (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (int i = 0; i < ownParameters; ++i)
            if (auto* parameter = plugin.getParameters()[i]; parameter->isDiscrete() && parameter->getNumSteps() == 2)
                result.add (parameter);
        return result;
    }
} // namespace

// A host writes arbitrary floats to on/off parameters (pluginval's shuffled runs do), saves,
// writes others and restores: it must read back exactly what was saved.
TEST (Vst3Host, SwitchesReadBackExactlyWhatWasSavedAfterARestore)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    const auto all = switches (*plugin);
    ASSERT_EQ (all.size(), 30);

    // Half end up off, half on; the second writes snap the same way as the first, which is
    // the case a value-tree restore skips.
    const float firstWrites[] = { 0.40f, 0.60f, 0.0f, 1.0f, 0.49f, 0.5f };
    const float secondWrites[] = { 0.11f, 0.89f, 0.3f, 0.7f, 0.2f, 0.99f };

    for (int i = 0; i < all.size(); ++i)
        all[i]->setValueNotifyingHost (firstWrites[i % 6]);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    for (int i = 0; i < all.size(); ++i)
        all[i]->setValueNotifyingHost (secondWrites[i % 6]);

    plugin->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ (all[i]->getValue(), firstWrites[i % 6] >= 0.5f ? 1.0f : 0.0f) << all[i]->getName (64);

    juce::MemoryBlock again;
    plugin->getStateInformation (again);
    EXPECT_EQ (again, saved);
}
