#include "ToolTestHelpers.h"
#include "design/Randomiser.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return false;

        return true;
    }

    WavContents demo (const juce::String& name, const juce::StringArray& extra)
    {
        const auto file = freshFolder ("design-" + name).getChildFile ("demo.wav");
        juce::StringArray arguments { "demo", "-o", path (file), "--seed", "5", "--bits", "32f" };
        arguments.addArray (extra);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return readWav (file);
    }
} // namespace

TEST (DesignOptions, RandomiseGivesTheKitTheWindowsDiceGiveForTheSameSeed)
{
    const auto folder = freshFolder ("design-randomise");
    const auto run = runTool ({ "oneshots", "-o", path (folder), "--bits", "32f", "--randomise", "kick", "--amount",
                                "50", "--seed", "4242" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_FALSE (run.err.contains ("Randomised")) << "a given seed needs no telling";

    // What the window's dice do: the processor's randomise with the same sounds, amount and seed.
    KitProcessor processor;
    processor.randomise (design_sounds::kick, 0.5f, 4242);

    const auto wav = readWav (folder.getChildFile ("Init - Kick.wav"));
    ASSERT_TRUE (wav.ok);
    EXPECT_TRUE (sameAudio (wav.audio, processor.renderOffline (0, true, 44100.0, 12.0)));

    KitProcessor plain;
    EXPECT_FALSE (sameAudio (wav.audio, plain.renderOffline (0, true, 44100.0, 12.0)));
    EXPECT_TRUE (sameAudio (readWav (folder.getChildFile ("Init - Snare.wav")).audio,
                            plain.renderOffline (1, true, 44100.0, 12.0)))
        << "the kick's dice leave the snare alone";
}

TEST (DesignOptions, WithoutASeedTheSeedUsedIsTold)
{
    const auto folder = freshFolder ("design-told");
    const auto run = runTool ({ "oneshots", "-o", path (folder), "--randomise", "kit" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.contains ("Randomised kit by 25 % with seed ")) << run.err;
}

TEST (DesignOptions, MorphToBlendsTheKitIntoThePreset)
{
    const auto plain = demo ("plain", {});
    const auto jungle = demo ("jungle", { "--preset", "Factory/Jungle" });
    const auto atA = demo ("at-a", { "--morph-to", "Factory/Jungle", "--set", "morph=0" });
    const auto atB = demo ("at-b", { "--morph-to", "Jungle", "--set", "morph=100" });
    const auto halfway = demo ("halfway", { "--morph-to", "Factory/Jungle", "--set", "morph=50" });

    ASSERT_TRUE (plain.ok && jungle.ok && atA.ok && atB.ok && halfway.ok);
    EXPECT_FALSE (sameAudio (plain.audio, jungle.audio));
    EXPECT_TRUE (sameAudio (atA.audio, plain.audio));
    EXPECT_TRUE (sameAudio (atB.audio, jungle.audio));
    EXPECT_FALSE (sameAudio (halfway.audio, plain.audio));
    EXPECT_FALSE (sameAudio (halfway.audio, jungle.audio));
}

TEST (DesignOptions, BadValuesAreRefusedWithAReason)
{
    const auto folder = freshFolder ("design-bad");
    const struct
    {
        juce::StringArray arguments;
        const char* says;
    } cases[] = {
        { { "--randomise", "cowbell" }, "--randomise takes kick" },
        { { "--randomise", "kick", "--amount", "0" }, "--amount must be" },
        { { "--randomise", "kick", "--amount", "150" }, "--amount must be" },
        { { "--amount", "50" }, "--amount goes with --randomise" },
        { { "--morph-to", "No Such Preset" }, "unknown preset" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray arguments { "oneshots", "-o", path (folder) };
        arguments.addArray (c.arguments);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.err.contains (c.says)) << run.err;
    }
}
