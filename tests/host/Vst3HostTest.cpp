#include "HostedPlugin.h"

#include <gtest/gtest.h>

TEST (Vst3Host, DescribesThePluginAsADrumInstrument)
{
    ASSERT_TRUE (HostedPlugin::bundle().isDirectory()) << HostedPlugin::bundle().getFullPathName();

    const auto types = HostedPlugin::describe();
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Thrumwell");
    EXPECT_EQ (d.manufacturerName, "Varnhollow");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.version, "0.2.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
    EXPECT_TRUE (d.category.contains ("Drum")) << d.category;
}

TEST (Vst3Host, ShowsOneMidiInputAndSevenNamedStereoOutputs)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getBusCount (true), 0);

    const juce::StringArray expected { "Main", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Reverb" };
    ASSERT_EQ (plugin->getBusCount (false), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        auto* bus = plugin->getBus (false, i);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), expected[i]);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo()) << expected[i];
    }
}

TEST (Vst3Host, ListsTheParametersWithNamesAndDefaultTexts)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    struct Expected
    {
        int index;
        const char* name;
        const char* text;
    };

    // A sample across the layout; the full contract is checked by the kit tests.
    const Expected expected[] = {
        { 0, "Kick Tune", "50.0 Hz  G1" },
        { 6, "Kick Decay", "380 ms" },
        { 11, "Kick Click Type", "Noise" },
        { 15, "Kick Tone", "Open" },
        { 22, "Snare Type", "909" },
        { 23, "Snare Tune", "0.0 st" },
        { 35, "Clap Bursts", "4" },
        { 37, "Clap Tone", "1.2 kHz" },
        { 54, "Hat Attack Tone", "+20 %" },
        { 58, "Hat Choke", "On" },
        { 69, "Reverb Gate", "Off" },
        { 72, "Output", "0.0 dB" },
        { 73, "Kick Mute", "Off" },
        { 83, "Reverb Own Output", "Off" },
        { 88, "Open Hat Living: Envelope", "On" },
    };

    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 89);

    int automatable = 0;
    for (auto* p : parameters)
        if (p->isAutomatable() && ! p->getName (100).startsWith ("MIDI CC"))
            ++automatable;
    EXPECT_GE (automatable, 89);

    for (const auto& e : expected)
    {
        auto* p = parameters[e.index];
        EXPECT_EQ (p->getName (100), e.name) << e.index;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), e.text) << e.name;
    }

    for (int i = 0; i < 89; ++i)
        EXPECT_FALSE (parameters[i]->getName (100).isEmpty()) << i;
}

TEST (Vst3Host, ProcessesABlockWithANoteAndAcceptsADisabledAuxBus)
{
    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (3) = juce::AudioChannelSet::disabled();
    EXPECT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_TRUE (plugin->getBus (false, 3) == nullptr || ! plugin->getBus (false, 3)->isEnabled());

    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 512);
    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 110), 10);
        buffer.clear();
        plugin->processBlock (buffer, midi);
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    plugin->releaseResources();
}
