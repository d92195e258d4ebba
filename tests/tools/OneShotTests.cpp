/*
 * Runs the tool's `oneshots` command and compares the files it writes with what a KitProcessor
 * inside the test renders for the same settings. The settings reach the tool as defaults, through
 * --set, from a preset or from a saved state, and the test gives its own processor the same
 * values, so both sides have to be changed together. The pad index ties them: renderOffline takes
 * the index and the file carries that pad's name, so 1 goes with "Snare". The functions that build
 * file names are also checked directly, and the .sfz text is parsed back into a map of keys.
 */
#include "OneShots.h"
#include "ToolTestHelpers.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>
#include <map>

using namespace tool_test;

namespace
{
    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    // Writes the current state of a fresh processor, with some changes, as a user preset.
    void writeUserPreset (const juce::String& name, const juce::String& id, float value)
    {
        KitProcessor processor;
        auto* parameter = processor.state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        auto tree = processor.state.copyState();
        // The value goes into the copied tree in plain units as well, so the file holds exactly
        // the number asked for, such as 1200, and not what a trip through the 0 to 1 range leaves
        // of it.
        for (auto child : tree)
            if (child.getProperty ("id").toString() == id)
                child.setProperty ("value", value, nullptr);

        const auto file = processor.presetManager.presetsFolder().getChildFile (name + kitDefinition().presetExtension);
        file.getParentDirectory().createDirectory();
        // A failed ASSERT returns from this helper only; the calling test carries on without the
        // preset.
        ASSERT_TRUE (file.replaceWithText (tree.createXml()->toString()));
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Only the size of a is looked at, so b must have at least as many channels and samples.
        // The tests assert equal sample counts before they call this.
        float worst = 0.0f;
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return worst;
    }

    /** The regions of an .sfz text: for each sample file, the single keys it is mapped to. */
    std::map<juce::String, juce::Array<int>> regionKeys (const juce::String& sfz)
    {
        // Everything before the first <region> is cut off, then the rest is split at each "<". The
        // first piece is the body of the first region; later pieces start with "region>", a line
        // that matches neither opcode below. An opcode is found only at the start of its own line.
        std::map<juce::String, juce::Array<int>> keys;
        for (const auto& region :
             juce::StringArray::fromTokens (sfz.fromFirstOccurrenceOf ("<region>", false, false), "<", ""))
        {
            juce::String sample;
            // Stays -1 for a region that has no key= line, such as one spanning lokey to hikey,
            // and that region is then left out of the map. A sample with several regions collects
            // its keys in the order of the text.
            int key = -1;
            for (const auto& line : juce::StringArray::fromLines (region))
            {
                if (line.startsWith ("sample="))
                    sample = line.fromFirstOccurrenceOf ("=", false, false);
                if (line.startsWith ("key="))
                    key = line.getTrailingIntValue();
            }
            if (sample.isNotEmpty() && key >= 0)
                keys[sample].add (key);
        }
        return keys;
    }
} // namespace

TEST (OneShotExport, NamesFilesAsTheEditorDoes)
{
    // Only the part after the last slash goes into the name, and characters that file names can't
    // hold are dropped without a substitute: "A/B/What? <Now>" gives "What Now".
    EXPECT_EQ (render::exportFileName ("Factory/Dusty Room", "Kick"), "Dusty Room - Kick.wav");
    EXPECT_EQ (render::exportFileName ("Init", "Open Hat"), "Init - Open Hat.wav");
    EXPECT_EQ (render::exportFileName ("A/B/What? <Now>", "Clap"), "What Now - Clap.wav");
    EXPECT_EQ (render::sfzFileName ("Factory/Jungle"), "Jungle.sfz");
}

TEST (OneShotExport, EqualsTheOfflineRenderToTwentyFourBitPrecision)
{
    const auto folder = freshFolder ("oneshots");
    const auto run = runTool ({ "oneshots", "-o", path (folder) });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    KitProcessor processor;
    const auto& pads = kitDefinition().pads;
    // One file for each pad and nothing else in the folder.
    EXPECT_EQ (filesIn (folder).size(), (int) pads.size());

    for (int pad = 0; pad < (int) pads.size(); ++pad)
    {
        const auto name = "Init - " + pads[(size_t) pad].name + ".wav";
        const auto wav = readWav (folder.getChildFile (name));
        ASSERT_TRUE (wav.ok) << name;
        EXPECT_EQ (wav.sampleRate, 44100.0);
        EXPECT_EQ (wav.bitsPerSample, 24);

        // These arguments have to match what the tool uses when it is given no options, or the
        // lengths differ and the comparison below can't start. The second one turns the reverb on.
        const auto expected = processor.renderOffline (pad, true, 44100.0, 12.0);
        ASSERT_EQ (wav.audio.getNumChannels(), 2);
        ASSERT_EQ (wav.audio.getNumSamples(), expected.getNumSamples()) << name;
        // Two silent renders would also be equal, so the expected sound must first be loud enough
        // to mean something.
        EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f) << name;
        // 8388608 is 2 to the power of 23, so the limit is one step of a 24-bit sample: rounding
        // may move a value by that much, but no more.
        EXPECT_LE (largestDifference (wav.audio, expected), 1.0f / 8388608.0f) << name;
    }
}

TEST (OneShotExport, DryLeavesTheReverbOutAndFloatKeepsEveryBit)
{
    const auto folder = freshFolder ("oneshots-dry");
    const auto run = runTool ({ "oneshots", "-o", path (folder), "--dry", "--bits", "32f", "--set", "snareSpace=80" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    KitProcessor processor;
    // The tool gets 80 in the parameter's own units, while this call takes the 0 to 1 scale, where
    // the same setting is 0.8.
    processor.state.getParameter ("snareSpace")->setValueNotifyingHost (0.8f);
    const auto dry = processor.renderOffline (1, false, 44100.0, 12.0);
    const auto wet = processor.renderOffline (1, true, 44100.0, 12.0);

    const auto wav = readWav (folder.getChildFile ("Init - Snare.wav"));
    ASSERT_TRUE (wav.ok);
    EXPECT_TRUE (wav.isFloat);
    ASSERT_EQ (wav.audio.getNumSamples(), dry.getNumSamples());
    // A 32-bit float file stores the rendered samples without rounding, so even the smallest
    // difference is an error here.
    EXPECT_EQ (largestDifference (wav.audio, dry), 0.0f);
    EXPECT_NE (dry.getNumSamples(), wet.getNumSamples()); // the reverb tail is really gone
}

TEST (OneShotExport, UsesThePresetNameAndItsSettings)
{
    // The folder part "My Kits" helps to find the preset but must not show up in the file name,
    // which starts with "Big One".
    writeUserPreset ("My Kits/Big One", "kickDecay", 1200.0f);
    const auto folder = freshFolder ("oneshots-preset");
    const auto run = runTool ({ "oneshots", "-o", path (folder), "--preset", "My Kits/Big One" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto wav = readWav (folder.getChildFile ("Big One - Kick.wav"));
    ASSERT_TRUE (wav.ok);

    KitProcessor processor;
    processor.state.getParameter ("kickDecay")
        ->setValueNotifyingHost (processor.state.getParameter ("kickDecay")->convertTo0to1 (1200.0f));
    // Only the lengths are compared. The decay time changes how long a sound lasts, so a tool that
    // ignored the preset would write a file of another length.
    EXPECT_EQ (wav.audio.getNumSamples(), processor.renderOffline (0, true, 44100.0, 12.0).getNumSamples());
}

TEST (OneShotExport, AllPresetsGoIntoTheirPresetFolders)
{
    // One preset at the top level and one in a folder, with decay times ten times apart, so that
    // the lengths show whether each file was rendered with its own preset.
    writeUserPreset ("Loose", "snareDecay", 600.0f);
    writeUserPreset ("Drums/Tight", "snareDecay", 60.0f);
    const auto folder = freshFolder ("oneshots-all");

    const auto run = runTool ({ "oneshots", "-o", path (folder), "--all-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    EXPECT_TRUE (folder.getChildFile ("Loose - Snare.wav").existsAsFile());
    // The preset's folder becomes a folder of the output, and the file name itself holds only the
    // last part.
    EXPECT_TRUE (folder.getChildFile ("Drums/Tight - Snare.wav").existsAsFile());
    EXPECT_GT (readWav (folder.getChildFile ("Loose - Snare.wav")).audio.getNumSamples(),
               readWav (folder.getChildFile ("Drums/Tight - Snare.wav")).audio.getNumSamples());

    KitProcessor processor;
    const auto presets = processor.presetManager.presetsFolder();
    // Each preset is expected to print five lines. The presets are counted on disk, folders
    // included, so those left by other tests raise both sides alike. Without trim, the closing
    // line break would count as one more line.
    EXPECT_EQ (juce::StringArray::fromLines (run.out.trim()).size(),
               5 * presets.findChildFiles (juce::File::findFiles, true, "*" + kitDefinition().presetExtension).size());
}

TEST (OneShotExport, SfzMapsEveryOneShotToTheNotesOfItsSound)
{
    const auto folder = freshFolder ("oneshots-sfz");
    const auto run = runTool ({ "oneshots", "-o", path (folder), "--sfz" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto sfz = folder.getChildFile ("Init.sfz").loadFileAsString();
    ASSERT_TRUE (sfz.isNotEmpty());

    KitProcessor processor;
    const auto keys = regionKeys (sfz);
    const auto& pads = kitDefinition().pads;
    // As many entries as pads, together with the lookup by name below, means that no pad is
    // missing and no other sample is mapped.
    ASSERT_EQ (keys.size(), pads.size());

    for (int pad = 0; pad < (int) pads.size(); ++pad)
    {
        const auto sample = "Init - " + pads[(size_t) pad].name + ".wav";
        ASSERT_EQ (keys.count (sample), 1u) << sample;
        // Arrays compare element by element, so the regions must come in the same order as the
        // notes, not just hold the same ones.
        EXPECT_EQ (keys.at (sample), processor.notesForSound (pad)) << sample;
    }

    EXPECT_TRUE (sfz.contains ("loop_mode=one_shot"));
    EXPECT_TRUE (sfz.contains ("off_by=1")); // Choke is on by default
}

TEST (OneShotExport, SfzPlaysTheKeysSoundAcrossItsRange)
{
    KitProcessor source;
    source.setKeysPad (1);
    // Low and high are swapped on purpose: the range 72 to 60 must come out as lokey=60 and
    // hikey=72.
    source.setKeysLow (72);
    source.setKeysHigh (60);
    source.setKeysRoot (62);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    const auto folder = freshFolder ("oneshots-keys");
    // The state lies beside the output folder, not in it, so the folder holds only what the tool
    // writes.
    const auto stateFile = folder.getSiblingFile ("keys.state");
    ASSERT_TRUE (stateFile.replaceWithData (blob.getData(), blob.getSize()));

    const auto run = runTool ({ "oneshots", "-o", path (folder), "--sfz", "--state", path (stateFile) });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto sfz = folder.getChildFile ("Init.sfz").loadFileAsString();
    // One string with its line breaks, so the four opcodes must follow each other in this order,
    // each on its own line.
    EXPECT_TRUE (sfz.contains ("sample=Init - Snare.wav\nlokey=60\nhikey=72\npitch_keycenter=62\n")) << sfz;
}
