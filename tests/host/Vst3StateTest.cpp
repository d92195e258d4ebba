#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return block;
    }
} // namespace

TEST (Vst3Host, StateMovesFromOneInstanceIntoAFreshOne)
{
    auto source = HostedPlugin::load();
    auto target = HostedPlugin::load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // The plug-in's own 89 come first; the wrapper adds MIDI-controller stand-ins after them.
    constexpr int ownParameters = 89;
    const auto& parameters = source->getParameters();
    ASSERT_GE (parameters.size(), ownParameters);
    ASSERT_EQ (parameters[ownParameters - 1]->getName (64), "Open Hat Living: Envelope");

    // Every parameter away from its default, so nothing passes by coincidence.
    for (int i = 0; i < ownParameters; ++i)
    {
        auto* parameter = parameters[i];
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }

    const auto saved = stateOf (*source);
    ASSERT_GT (saved.getSize(), 0u);

    target->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < ownParameters; ++i)
        EXPECT_NEAR (target->getParameters()[i]->getValue(), parameters[i]->getValue(), 1.0e-5f)
            << parameters[i]->getName (64);

    EXPECT_EQ (stateOf (*target), saved) << "the whole blob, note map included, comes back unchanged";
}
