#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The turtle files of the LV2 bundle (manifest.ttl, dsp.ttl, ui.ttl), written from a live
    processor: its parameters as the LV2 wrapper connects them (one input control port each,
    after the fixed ports, in the processor's order, values in the parameter's own units), its
    buses and the wrapper's fixed ports. Runs at build time on the message thread, after the wrapper's
    own generator, and replaces what that one writes: the data here must validate against the
    LV2 schemas and agree with the binary. */
namespace Lv2Turtle
{
    /** What a host shows of a parameter's control port beside its name and unit: a help
        text and the group it belongs to (empty fields are left out). */
    struct PortDocs
    {
        juce::String comment;
        juce::String groupSymbol;
        juce::String groupLabel;
    };

    /** Who made the plug-in, as the bundle describes it; empty fields are left out. */
    struct PluginInfo
    {
        juce::String uri;
        juce::String name;
        juce::String description;
        juce::String shortDescription;
        juce::String projectUri;
        juce::String version;
        juce::String maker;
        juce::String homepage;
        juce::String email;
        juce::String license;
        juce::String binaryName;
        bool isInstrument = false;
        std::function<PortDocs (const juce::AudioProcessorParameter&)> describe;
    };

    juce::String manifest (juce::AudioProcessor& processor, const PluginInfo& info);
    juce::String dsp (juce::AudioProcessor& processor, const PluginInfo& info);

    /** Empty when the processor has no editor. */
    juce::String ui (juce::AudioProcessor& processor, const PluginInfo& info);

    /** The symbol of a parameter's control port (its ID), or empty when the ID is not a valid
        LV2 symbol. */
    juce::String parameterName (const juce::AudioProcessorParameter& parameter);

    /** Writes all three files into the bundle folder (and removes a ui.ttl left over from a
        processor with an editor). Returns an error text, empty on success. */
    juce::String writeBundle (juce::AudioProcessor& processor, const PluginInfo& info, const juce::File& bundle);
} // namespace Lv2Turtle
