#include "HostedPlugin.h"

#include <gtest/gtest.h>

// The sequencer in the built VST3, driven by the host's transport: JUCE's VST3 hosting hands
// the play head's position to the plug-in as the VST3 process context, block by block.
namespace
{
    constexpr double sampleRate = 48000.0;

    /** A project whose sequencer follows the host: pattern A holds a snare on beats 2 and 4,
        without reverb, so each hit stands alone. */
    juce::MemoryBlock sequencerProject()
    {
        const juce::String text = "<Thrumwell presetName='Backbeat'><PARAM id='snareSpace' value='0'/>"
                                  "<PARAM id='sequencer' value='1'/><SEQUENCER><PATTERN index='0' length='16' rate='1'>"
                                  "<ROW sound='1' steps='----x-------x---'/></PATTERN></SEQUENCER></Thrumwell>";
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        return block;
    }

    void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
    {
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (xml, hostState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    /** Playback from startPpq at bpm for numSamples: a tempo change or a jump starts a new one. */
    struct Section
    {
        double startPpq;
        double bpm;
        int numSamples;
    };

    struct HostTransport : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setTimeInSamples (sample);
            info.setTimeSignature (TimeSignature { 4, 4 });
            return info;
        }

        double ppq = 0.0, bpm = 120.0;
        juce::int64 sample = 0;
    };

    /** Plays the sections in blocks (split at each section's end, as hosts do) and returns the
        samples where the main output starts to sound after at least 2000 silent samples. */
    std::vector<int> playedOnsets (juce::AudioPluginInstance& plugin, const std::vector<Section>& sections,
                                   int blockSize)
    {
        HostTransport transport;
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
        std::vector<int> onsets;
        int quiet = 1 << 30, position = 0;

        for (const auto& section : sections)
        {
            for (int done = 0; done < section.numSamples;)
            {
                const auto n = std::min (blockSize, section.numSamples - done);
                transport.bpm = section.bpm;
                transport.ppq = section.startPpq + done * section.bpm / (60.0 * sampleRate);
                transport.sample = position;

                buffer.setSize (buffer.getNumChannels(), n, false, false, true);
                buffer.clear();
                juce::MidiBuffer midi;
                plugin.processBlock (buffer, midi);

                for (int i = 0; i < n; ++i)
                {
                    if (std::abs (buffer.getSample (0, i)) > 1.0e-4f)
                    {
                        if (quiet > 2000)
                            onsets.push_back (position + i);
                        quiet = 0;
                    }
                    else
                    {
                        ++quiet;
                    }
                }

                done += n;
                position += n;
            }
        }

        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
        return onsets;
    }
} // namespace

// Two bars at 120 BPM (24000 samples a beat), a bar at 90 (32000) and a jump back to bar 2
// at 90: the snare lands on beats 2 and 4 of each bar, on the sample the tempo map gives.
TEST (Vst3Host, TheSequencerPlaysInStepWithTheHostsTransportThroughTempoChangesAndJumps)
{
    auto plugin = HostedPlugin::load (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    restoreComponentState (*plugin, sequencerProject());

    const std::vector<Section> sections { { 0.0, 120.0, 192000 }, { 8.0, 90.0, 128000 }, { 4.0, 90.0, 128000 } };
    const std::vector<int> expected { 24000, 72000, 120000, 168000, 224000, 288000, 352000, 416000 };

    for (const auto blockSize : { 64, 480, 1024 })
        EXPECT_EQ (playedOnsets (*plugin, sections, blockSize), expected) << "block size " << blockSize;

    // Saved with the project: a fresh instance restored from this one plays the same.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto restored = HostedPlugin::load (sampleRate, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (playedOnsets (*restored, sections, 480), expected);
}

TEST (Vst3Host, TheSequencerIsOffInANewInstance)
{
    auto plugin = HostedPlugin::load (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (playedOnsets (*plugin, { { 0.0, 120.0, 96000 } }, 512).empty());
}
