#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

// Offline renders must be the same bits on every x86-64 machine: the one-shots a user exports
// today must match what another machine (or the next release) renders from the same preset.
// The hashes below pin every sample of each sound's default one-shot, with and without reverb.
// When a deliberate change to the sound moves them, record the new values from the failure
// messages.
namespace
{
    juce::uint64 hashOf (const juce::AudioBuffer<float>& audio)
    {
        juce::uint64 value = 0xcbf29ce484222325ull;
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const auto* bytes = reinterpret_cast<const juce::uint8*> (audio.getReadPointer (c));
            for (size_t i = 0; i < sizeof (float) * (size_t) audio.getNumSamples(); ++i)
                value = (value ^ bytes[i]) * 0x100000001b3ull;
        }
        return value;
    }

    struct GoldenCase
    {
        int pad;
        bool withReverb;
        juce::uint64 hash;
        int length;
    };
} // namespace

TEST (OfflineRenderGolden, DefaultOneShotsKeepTheirExactSamples)
{
    KitProcessor processor;
    const GoldenCase cases[] = {
        { 0, true, 0x472443dd568f7e9ull, 26205 },  { 0, false, 0x472443dd568f7e9ull, 26205 },
        { 1, true, 0xe5ec12ca4c7a1532ull, 54987 }, { 1, false, 0x4aac5fad043c3d02ull, 11637 },
        { 2, true, 0x3d1f954e58d272adull, 60538 }, { 2, false, 0x1ed545c763424f86ull, 15537 },
        { 3, true, 0xfef2d9691377b831ull, 23301 }, { 3, false, 0x872471a2b4c02e69ull, 4192 },
        { 4, true, 0xbce90476eb3f1320ull, 31295 }, { 4, false, 0xf8a4d5534690557dull, 28647 },
    };

    for (const auto& c : cases)
    {
        const auto audio = processor.renderOffline (c.pad, c.withReverb, 44100.0, 10.0);
        const auto hash = hashOf (audio);
        EXPECT_EQ (hash, c.hash) << "{ " << c.pad << ", " << (c.withReverb ? "true" : "false") << ", 0x" << std::hex
                                 << hash << "ull, " << std::dec << audio.getNumSamples() << " },";
        EXPECT_EQ (audio.getNumSamples(), c.length) << "pad " << c.pad;
    }
}
