#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
    // The Linux message loop's own step (the host program is not a JUCE application and runs no
    // modal loops).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Loads the built Thrumwell.vst3 through JUCE's VST3 hosting, as a DAW would. */
struct HostedPlugin
{
    static juce::File bundle() { return juce::File (THRUMWELL_VST3_BUNDLE); }

    static juce::OwnedArray<juce::PluginDescription> describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        return types;
    }

    static std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto types = describe();
        if (types.isEmpty())
            return {};

        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    }
};

/** Runs the host program's message loop for a while, so that windows paint and timers fire. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
