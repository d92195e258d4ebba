#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The turtle files of the LV2 bundle (manifest.ttl, dsp.ttl, ui.ttl), written from a live
    processor: its parameter list as the LV2 wrapper exposes it (in the same order, with the
    same IRIs and plain-unit values the wrapper reads from patch:Set messages), its buses and
    the wrapper's fixed ports. Runs at build time on the message thread, after the wrapper's
    own generator, and replaces what that one writes: the data here must validate against the
    LV2 schemas and agree with the binary. */
namespace Lv2Turtle
{
    /** Who made the plug-in, as the bundle describes it; empty fields are left out. */
    struct PluginInfo
    {
        juce::String uri;
        juce::String name;
        juce::String description;
        juce::String version;
        juce::String maker;
        juce::String homepage;
        juce::String email;
        juce::String license;
        juce::String binaryName;
        bool isInstrument = false;
    };

    juce::String manifest (juce::AudioProcessor& processor, const PluginInfo& info);
    juce::String dsp (juce::AudioProcessor& processor, const PluginInfo& info);

    /** Empty when the processor has no editor. */
    juce::String ui (juce::AudioProcessor& processor, const PluginInfo& info);

    /** The IRI fragment of a parameter (after "uri:"), or empty when its ID is not a plain
        Turtle name: the wrapper would then escape it differently from this writer. */
    juce::String parameterName (const juce::AudioProcessorParameter& parameter);

    /** Writes all three files into the bundle folder (and removes a ui.ttl left over from a
        processor with an editor). Returns an error text, empty on success. */
    juce::String writeBundle (juce::AudioProcessor& processor, const PluginInfo& info, const juce::File& bundle);
} // namespace Lv2Turtle
