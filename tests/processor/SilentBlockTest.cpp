// Blocks in which nothing sounds do no work on the channels: a wrapper's own buffer that is
// still marked cleared stays untouched, and a host's buffer is cleared every time. A scripted
// session (hits, tails dying into silence, a gain ramp over silent blocks, parameter and
// routing changes) pins every output bit of processBlock: the hash was recorded from the
// processor before silent blocks were skipped, and both kinds of buffer must reproduce it.

#include "kit/KitDefinition.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlock = 1024;

    void set (KitProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    bool allZero (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (c, i) != 0.0f)
                    return false;
        return true;
    }

    /** A processor on a fixed seed, so that the Living draws of live hits repeat. */
    struct SeededProcessor
    {
        SeededProcessor()
        {
            processor.replaceEngine (kitDefinition().makeEngine (24301));
            processor.prepareToPlay (sampleRate, maxBlock);
        }

        KitProcessor processor;
    };

    /** Hands processBlock the same buffer every block and resizes it as JUCE's LV2 wrapper does
        (keeping its content, without reallocating), or a host's memory full of junk. */
    class BlockFeeder
    {
    public:
        BlockFeeder (int channels, bool useHostMemory)
            : ownBuffer (channels, maxBlock),
              hostMemory (useHostMemory),
              junk ((size_t) channels, std::vector<float> ((size_t) maxBlock)),
              pointers ((size_t) channels)
        {
            ownBuffer.clear();
        }

        juce::AudioBuffer<float>& process (KitProcessor& processor, int numSamples, juce::MidiBuffer& midi)
        {
            if (hostMemory)
            {
                for (size_t c = 0; c < junk.size(); ++c)
                {
                    std::fill (junk[c].begin(), junk[c].end(), 0.25f + (float) c);
                    pointers[c] = junk[c].data();
                }
                hostBuffer.setDataToReferTo (pointers.data(), (int) pointers.size(), numSamples);
                processor.processBlock (hostBuffer, midi);
                return hostBuffer;
            }

            ownBuffer.setSize (ownBuffer.getNumChannels(), numSamples, true, false, true);
            processor.processBlock (ownBuffer, midi);
            return ownBuffer;
        }

    private:
        juce::AudioBuffer<float> ownBuffer;
        bool hostMemory;
        std::vector<std::vector<float>> junk;
        std::vector<float*> pointers;
        juce::AudioBuffer<float> hostBuffer;
    };

    struct Fingerprint
    {
        juce::uint64 value = 0xcbf29ce484222325ull;

        void add (const juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto* bytes = reinterpret_cast<const juce::uint8*> (buffer.getReadPointer (c));
                for (size_t i = 0; i < sizeof (float) * (size_t) buffer.getNumSamples(); ++i)
                    value = (value ^ bytes[i]) * 0x100000001b3ull;
            }
        }
    };

    juce::MidiBuffer notes (std::initializer_list<std::pair<int, int>> noteAndPosition)
    {
        juce::MidiBuffer midi;
        for (const auto& [note, position] : noteAndPosition)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
        return midi;
    }

    /** The session: each step is a number of blocks of one size, the first with these notes. */
    juce::uint64 playSession (bool hostMemory)
    {
        SeededProcessor seeded;
        auto& processor = seeded.processor;
        BlockFeeder feeder (processor.getTotalNumOutputChannels(), hostMemory);
        Fingerprint fingerprint;
        juce::MidiBuffer none;

        // Returns whether the last block left the buffer marked cleared.
        const auto play = [&] (int blocks, int blockSize, juce::MidiBuffer first)
        {
            auto cleared = false;
            for (int b = 0; b < blocks; ++b)
            {
                auto& buffer = feeder.process (processor, blockSize, b == 0 ? first : none);
                fingerprint.add (buffer);
                cleared = buffer.hasBeenCleared();
            }
            return cleared;
        };

        play (1, 64, notes ({ { 36, 10 }, { 38, 20 }, { 39, 30 }, { 42, 40 }, { 46, 50 } }));
        const auto settled = play (6000, 64, {}); // 8 s: the voices end and the reverb's tail dies away
        EXPECT_TRUE (settled || hostMemory) << "the session never reached the silent blocks";
        set (processor, "output", -6.0f); // a ramp over silent blocks, then a hit within it
        play (10, 64, {});
        play (20, 37, notes ({ { 42, 5 } }));
        play (900, 1024, {});
        set (processor, "kickDecay", 900.0f);
        set (processor, "kickOwnOut", 1.0f); // the kick on its own pair
        play (200, 1024, notes ({ { 36, 700 } }));
        set (processor, "output", 0.0f);
        play (40, 64, notes ({ { 38, 63 } }));
        play (3000, 256, {});
        return fingerprint.value;
    }
} // namespace

TEST (SilentBlocks, SessionKeepsItsExactSamplesThroughEitherBuffer)
{
    constexpr juce::uint64 recorded = 0x574619a81b094ff9ull;
    const auto own = playSession (false);
    const auto host = playSession (true);

    EXPECT_EQ (own, recorded) << "0x" << std::hex << own << "ull";
    EXPECT_EQ (host, recorded) << "0x" << std::hex << host << "ull";
}

TEST (SilentBlocks, LeaveACleanBufferOfTheirOwnUntouchedAndClearAHostsBuffer)
{
    SeededProcessor seeded;
    auto& processor = seeded.processor;
    const auto channels = processor.getTotalNumOutputChannels();
    BlockFeeder own (channels, false), host (channels, true);
    juce::MidiBuffer none;

    auto strike = notes ({ { 36, 0 }, { 46, 0 } });
    ASSERT_FALSE (allZero (own.process (processor, 512, strike)));
    EXPECT_FALSE (own.process (processor, 512, none).hasBeenCleared()) << "written while the hits ring";

    for (int block = 0; block < 1000; ++block) // 10.7 s
        own.process (processor, 512, none);

    // The first silent block clears what the last sounding one left; later ones leave it so.
    auto& settled = own.process (processor, 512, none);
    EXPECT_TRUE (settled.hasBeenCleared());
    EXPECT_TRUE (allZero (settled));

    // Changing a parameter or the gain is no reason to touch the channels.
    set (processor, "hatTone", 9000.0f);
    set (processor, "output", -12.0f);
    for (int block = 0; block < 10; ++block)
        EXPECT_TRUE (own.process (processor, 512, none).hasBeenCleared()) << block;

    EXPECT_TRUE (allZero (host.process (processor, 512, none))) << "a host's junk must be cleared";

    auto kick = notes ({ { 36, 100 } });
    auto& struck = own.process (processor, 512, kick);
    EXPECT_FALSE (struck.hasBeenCleared());
    EXPECT_EQ (struck.getSample (0, 99), 0.0f);
    EXPECT_NE (struck.getSample (0, 101), 0.0f);
}
