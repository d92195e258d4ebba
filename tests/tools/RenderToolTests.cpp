#include "MidiInput.h"
#include "MidiRender.h"
#include "ParameterText.h"
#include "ToolTestHelpers.h"
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace
{
    constexpr double rate = 44100.0;
    constexpr float audible = 1.0e-3f;

    juce::String path (const juce::File& file) { return file.getFullPathName(); }

    void onlyMainBus (KitProcessor& processor)
    {
        auto layout = processor.getBusesLayout();
        for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
            layout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    int firstLoudSample (const juce::AudioBuffer<float>& audio, int from, float threshold)
    {
        for (int i = juce::jmax (0, from); i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                if (std::abs (audio.getSample (channel, i)) > threshold)
                    return i;
        return -1;
    }
} // namespace

TEST (DemoRender, IsAStereoTwentyFourBitFileAtFortyFourOne)
{
    const auto folder = freshFolder ("demo-format");
    const auto file = folder.getChildFile ("demo.wav");

    const auto run = runTool ({ "demo", "-o", path (file) });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains (path (file)));

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_FALSE (wav.isFloat);
    EXPECT_EQ (wav.audio.getNumChannels(), 2);
    EXPECT_GT (wav.audio.getNumSamples(), (int) (4.0 * rate)); // two bars at 120 BPM plus the tail
}

TEST (DemoRender, SoundsAtEveryHitAndIsSilentBeforeTheFirst)
{
    const auto file = freshFolder ("demo-hits").getChildFile ("demo.wav");
    const auto run = runTool ({ "demo", "-o", path (file) });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);

    const auto groove = render::demoGroove (kitDefinition(), rate);
    int hits = 0;
    juce::int64 firstHit = -1;

    for (const auto& event : groove.events)
    {
        if (! event.message.isNoteOn())
            continue;

        if (firstHit < 0)
            firstHit = event.sample;

        ++hits;
        const auto start = (int) event.sample;
        EXPECT_GT (peak (wav.audio, start, start + (int) (0.02 * rate)), audible)
            << "note " << event.message.getNoteNumber() << " at sample " << start;
    }

    EXPECT_GE (hits, 30);
    ASSERT_EQ (firstHit, (juce::int64) (render::demoLeadInSeconds * rate));
    EXPECT_EQ (peak (wav.audio, 0, (int) firstHit), 0.0f);
    EXPECT_EQ (firstLoudSample (wav.audio, 0, 0.0f), (int) firstHit);
}

TEST (MidiRender, OneNoteAtTickZeroMatchesProcessBlockFedTheSameNote)
{
    const auto folder = freshFolder ("one-note");
    const auto midi = writeMidiFile (folder.getChildFile ("kick.mid"), { { 0, 36, 100, 480 } });
    const auto file = folder.getChildFile ("kick.wav");
    constexpr int blockSize = 256;

    // The Tick click draws no noise, so the live engine's time-based seed cannot show.
    const auto run = runTool ({ "midi", path (midi), "-o", path (file), "--bits", "32f", "--tail", "1", "--block-size",
                                juce::String (blockSize), "--set", "kickClickType=Tick" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);
    ASSERT_TRUE (wav.isFloat);

    KitProcessor processor;
    ASSERT_TRUE (render::applySetting (processor.state, "kickClickType=Tick").isEmpty());
    onlyMainBus (processor);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const auto noteOffSample = (int) (0.25 * rate); // 480 ticks at 960 per quarter and 120 BPM
    juce::AudioBuffer<float> expected (2, wav.audio.getNumSamples());
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < expected.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, expected.getNumSamples() - start);
        block.setSize (2, n, false, false, true);
        juce::MidiBuffer events;
        if (start == 0)
            events.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0);
        if (noteOffSample >= start && noteOffSample < start + n)
            events.addEvent (juce::MidiMessage::noteOff (10, 36), noteOffSample - start);

        processor.processBlock (block, events);
        for (int channel = 0; channel < 2; ++channel)
            expected.copyFrom (channel, start, block, channel, 0, n);
    }

    // The file ends with its End-of-Track event, at the note-off.
    EXPECT_EQ (wav.audio.getNumSamples(), noteOffSample + (int) rate);
    EXPECT_GT (peak (expected, 0, expected.getNumSamples()), 0.05f);

    float worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (wav.audio.getSample (channel, i) - expected.getSample (channel, i)));
    EXPECT_EQ (worst, 0.0f);
}

TEST (MidiRender, MergesAllTracksAndFollowsTheTempoMap)
{
    const auto folder = freshFolder ("tempo-map");
    // 120 BPM for the first beat, then 60 BPM: beat 1 is at 0.5 s, beat 2 at 1.5 s.
    const auto midi = writeMidiFile (folder.getChildFile ("tempo.mid"),
                                     { { 0, 42, 100, 100, 0 }, { 960, 42, 100, 100, 1 }, { 1920, 42, 100, 100, 2 } },
                                     { { 0, 120.0 }, { 960, 60.0 } });

    render::EventList events;
    ASSERT_TRUE (render::readMidiFile (midi, rate, events).isEmpty());

    std::vector<juce::int64> onsets;
    for (const auto& event : events.events)
        if (event.message.isNoteOn())
            onsets.push_back (event.sample);
    EXPECT_EQ (onsets, (std::vector<juce::int64> { 0, (juce::int64) (0.5 * rate), (juce::int64) (1.5 * rate) }));
    EXPECT_DOUBLE_EQ (events.bpmAt ((juce::int64) rate), 60.0);

    // The rendered closed hats start exactly there.
    const auto file = folder.getChildFile ("tempo.wav");
    const auto run = runTool ({ "midi", path (midi), "-o", path (file), "--bits", "32f", "--set", "hatSpace=0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);

    for (size_t i = 1; i < onsets.size(); ++i)
    {
        // An attack ramp starts at zero, so the first non-zero sample may follow by one or two.
        const auto onset = (int) onsets[i];
        EXPECT_EQ (peak (wav.audio, onset - (int) (0.1 * rate), onset), 0.0f) << "before hit " << i;
        const auto first = firstLoudSample (wav.audio, onset - (int) (0.1 * rate), 0.0f);
        EXPECT_GE (first, onset) << "hit " << i;
        EXPECT_LE (first, onset + 2) << "hit " << i;
        EXPECT_GT (peak (wav.audio, onset, onset + (int) (0.005 * rate)), audible) << "hit " << i;
    }
}

TEST (MidiRender, AFixedTailRendersExactlyThatLongAfterTheEndOfTheFile)
{
    const auto folder = freshFolder ("fixed-tail");
    const auto midi = writeMidiFile (folder.getChildFile ("two.mid"), { { 0, 36, 100, 960 }, { 960, 38, 100, 960 } });
    const auto file = folder.getChildFile ("two.wav");

    const auto run = runTool ({ "midi", path (midi), "-o", path (file), "--tail", "0.5", "--block-size", "100" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);

    const auto endOfTrack = (int) rate; // with the snare's note-off, one second in
    EXPECT_EQ (wav.audio.getNumSamples(), endOfTrack + (int) (0.5 * rate));
}

TEST (MidiRender, AnAutomaticTailEndsOnceTheSoundHasDiedAway)
{
    const auto folder = freshFolder ("auto-tail");
    const auto midi = writeMidiFile (folder.getChildFile ("snare.mid"), { { 0, 38, 127, 120 } });
    const auto file = folder.getChildFile ("snare.wav");

    const auto run = runTool ({ "midi", path (midi), "-o", path (file), "--bits", "32f" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);

    const auto length = wav.audio.getNumSamples();
    const auto hold = (int) (render::silenceHoldSeconds * rate);
    EXPECT_GT (peak (wav.audio, 0, (int) (0.05 * rate)), 0.05f);
    EXPECT_LT (length, (int) (render::maxAutomaticTailSeconds * rate));
    EXPECT_LE (peak (wav.audio, length - hold, length), render::silenceThreshold);
    EXPECT_GT (peak (wav.audio, 0, length - hold), render::silenceThreshold); // it stopped soon after the sound died
}

//==============================================================================
TEST (StemRender, WritesOneFilePerOutputBusWithOnlyThatBussSound)
{
    const auto folder = freshFolder ("stem-names");
    // One hit per sound, half a second apart, without reverb sends.
    const auto midi = writeMidiFile (folder.getChildFile ("kit.mid"), { { 0, 36, 110, 240 },
                                                                        { 960, 38, 110, 240 },
                                                                        { 1920, 39, 110, 240 },
                                                                        { 2880, 42, 110, 240 },
                                                                        { 3840, 46, 110, 240 } });
    const auto stems = folder.getChildFile ("stems");

    const auto run =
        runTool ({ "midi", path (midi), "--stems", path (stems), "--all-stems", "--tail", "0.5", "--set", "kickSpace=0",
                   "--set", "snareSpace=0", "--set", "clapSpace=0", "--set", "hatSpace=0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    EXPECT_EQ (filesIn (stems), juce::StringArray ({ "Clap.wav", "Closed Hat.wav", "Kick.wav", "Main.wav",
                                                     "Open Hat.wav", "Reverb.wav", "Snare.wav" }));

    // Each sound's own output starts sounding exactly at that sound's hit, and nothing is left
    // on the main bus or the reverb.
    const char* names[] = { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat" };
    for (int pad = 0; pad < 5; ++pad)
    {
        const auto stem = readWav (stems.getChildFile (juce::String (names[pad]) + ".wav"));
        ASSERT_TRUE (stem.ok) << names[pad];
        const auto first = firstLoudSample (stem.audio, 0, 0.0f);
        EXPECT_GE (first, (int) (pad * 0.5 * rate)) << names[pad];
        EXPECT_LE (first, (int) (pad * 0.5 * rate) + 2) << names[pad];
    }

    for (const auto* name : { "Main", "Reverb" })
        EXPECT_EQ (peak (readWav (stems.getChildFile (juce::String (name) + ".wav")).audio, 0, 1 << 30), 0.0f) << name;
}

TEST (StemRender, StemsSumToTheMainMixRenderedWithoutOwnOutputs)
{
    const auto folder = freshFolder ("stem-sum");
    const auto midi = writeMidiFile (folder.getChildFile ("kicks.mid"),
                                     { { 0, 36, 120, 240 }, { 480, 35, 70, 240 }, { 1440, 36, 100, 240 } });
    const auto stems = folder.getChildFile ("stems");
    const auto mix = folder.getChildFile ("mix.wav");

    // Each render has its own live engine with its own seed, so only a sound that draws no
    // noise can be compared across renders: the kick with the Tick click, and its reverb.
    // Quiet enough that the master clipper, which works per bus, stays linear.
    const juce::StringArray common { "--bits", "32f",          "--tail", "2",         "--set", "kickClickType=Tick",
                                     "--set",  "kickSpace=40", "--set",  "output=-12" };

    auto stemArguments = juce::StringArray { "midi", path (midi), "--stems", path (stems) };
    stemArguments.addArray (common);
    auto mixArguments = juce::StringArray { "midi", path (midi), "-o", path (mix) };
    mixArguments.addArray (common);

    const auto stemRun = runTool (stemArguments);
    ASSERT_EQ (stemRun.exitCode, 0) << stemRun.err;
    const auto mixRun = runTool (mixArguments);
    ASSERT_EQ (mixRun.exitCode, 0) << mixRun.err;

    const auto mixed = readWav (mix);
    ASSERT_TRUE (mixed.ok);
    juce::AudioBuffer<float> sum (2, mixed.audio.getNumSamples());
    sum.clear();

    for (const auto& name : filesIn (stems))
    {
        const auto stem = readWav (stems.getChildFile (name));
        ASSERT_TRUE (stem.ok) << name;
        ASSERT_EQ (stem.audio.getNumSamples(), sum.getNumSamples()) << name;
        for (int channel = 0; channel < 2; ++channel)
            sum.addFrom (channel, 0, stem.audio, channel, 0, sum.getNumSamples());
    }

    EXPECT_GT (peak (readWav (stems.getChildFile ("Reverb.wav")).audio, 0, 1 << 30), 1.0e-3f);
    EXPECT_GT (peak (mixed.audio, 0, mixed.audio.getNumSamples()), 0.05f);

    float worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sum.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (sum.getSample (channel, i) - mixed.audio.getSample (channel, i)));
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (StemRender, AlsoWritesTheMixAndLeavesOutTheBusesThatCarryNothing)
{
    const auto folder = freshFolder ("stems-and-mix");
    const auto midi = writeMidiFile (folder.getChildFile ("one.mid"), { { 0, 38, 100, 240 } });
    const auto run =
        runTool ({ "midi", path (midi), "-o", path (folder.getChildFile ("mix.wav")), "--stems",
                   path (folder.getChildFile ("stems")), "--tail", "0.2", "--bits", "32f", "--set", "snareSpace=30" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (folder.getChildFile ("mix.wav").existsAsFile());

    // The snare and its reverb; Main carries nothing once every sound has its own output.
    EXPECT_EQ (filesIn (folder.getChildFile ("stems")), juce::StringArray ({ "Reverb.wav", "Snare.wav" }));
    const auto lines = juce::StringArray::fromLines (run.out.trim());
    ASSERT_EQ (lines.size(), 4) << run.out;
    EXPECT_EQ (lines[0], "Left out the silent stems Main.wav, Kick.wav, Clap.wav, Closed Hat.wav, Open Hat.wav "
                         "(--all-stems writes every bus)");
    EXPECT_EQ (lines.joinIntoString ("\n").indexOf ("Wrote"), lines[0].length() + 1);

    // One run draws one set of noise, so the snare's stems sum to the mix.
    const auto mix = readWav (folder.getChildFile ("mix.wav")).audio;
    const auto snare = readWav (folder.getChildFile ("stems/Snare.wav")).audio;
    const auto reverb = readWav (folder.getChildFile ("stems/Reverb.wav")).audio;
    ASSERT_EQ (snare.getNumSamples(), mix.getNumSamples());
    ASSERT_EQ (reverb.getNumSamples(), mix.getNumSamples());
    EXPECT_LT (peak (mix, 0, 1 << 30), 0.8f); // the clipper, which works per bus, stays out of it
    float worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < mix.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (snare.getSample (channel, i) + reverb.getSample (channel, i)
                                                 - mix.getSample (channel, i)));
    EXPECT_LT (worst, 1.0e-6f);

    // A second run into the same folder keeps the earlier stems it leaves out, and says so.
    const auto earlierKick = folder.getChildFile ("stems/Kick.wav");
    ASSERT_TRUE (earlierKick.replaceWithText ("an earlier kick"));
    const auto again =
        runTool ({ "midi", path (midi), "--stems", path (folder.getChildFile ("stems")), "--tail", "0.2" });
    ASSERT_EQ (again.exitCode, 0) << again.err;
    EXPECT_EQ (earlierKick.loadFileAsString(), "an earlier kick");
    EXPECT_TRUE (again.err.contains ("still holds Kick.wav from before, which this render left out as silent"))
        << again.err;
}

//==============================================================================
class StateFileRender : public ::testing::TestWithParam<bool>
{};

TEST_P (StateFileRender, BringsItsParametersAndNoteMap)
{
    // A state whose note 50 plays the open hat (unmapped by default), whose note 36 plays
    // nothing, and whose open hat is short.
    KitProcessor source;
    source.loadNotes (juce::ValueTree::fromXml (R"(<NOTES keysPad="-1" keysLow="60" keysHigh="84" keysRoot="60">
                                                     <NOTE note="50" pad="4" variant="0" semitones="0"/></NOTES>)"));
    ASSERT_TRUE (render::applySetting (source.state, "hatSpace=0").isEmpty());
    ASSERT_TRUE (render::applySetting (source.state, "hatOpenDecay=80").isEmpty());
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    const auto folder = freshFolder (GetParam() ? "state-xml" : "state-blob");
    const auto stateFile = folder.getChildFile ("kit.state");
    if (GetParam())
        ASSERT_TRUE (stateFile.replaceWithText (
            juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize())->toString()));
    else
        ASSERT_TRUE (stateFile.replaceWithData (blob.getData(), blob.getSize()));

    const auto midi =
        writeMidiFile (folder.getChildFile ("fifty.mid"), { { 0, 50, 110, 240 }, { 3840, 36, 110, 240 } });
    const auto file = folder.getChildFile ("fifty.wav");
    const auto run = runTool ({ "midi", path (midi), "-o", path (file), "--state", path (stateFile), "--tail", "0.2" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.ok);
    EXPECT_GT (peak (wav.audio, 0, (int) (0.01 * rate)), audible); // note 50: the open hat
    EXPECT_LT (peak (wav.audio, (int) (0.3 * rate), (int) (0.4 * rate)), 1.0e-4f); // short, as saved
    EXPECT_EQ (peak (wav.audio, (int) (2.0 * rate), (int) (2.1 * rate)), 0.0f); // note 36 plays nothing
}

INSTANTIATE_TEST_SUITE_P (Forms, StateFileRender, ::testing::Bool(),
                          [] (const auto& testCase)
                          { return testCase.param ? std::string ("PlainXml") : std::string ("HostBlob"); });

TEST (DemoRender, TheSameSeedRendersTheSameSamples)
{
    const auto folder = freshFolder ("demo-seed");
    const auto render = [&] (const juce::String& name, const juce::String& seed)
    {
        const auto file = folder.getChildFile (name);
        const auto run = runTool ({ "demo", "-o", path (file), "--bits", "32f", "--seed", seed });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return readWav (file);
    };

    const auto first = render ("a.wav", "7");
    const auto again = render ("b.wav", "7");
    const auto other = render ("c.wav", "8");
    ASSERT_TRUE (first.ok && again.ok && other.ok);
    ASSERT_EQ (first.audio.getNumSamples(), again.audio.getNumSamples());

    bool identical = true, differs = false;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < first.audio.getNumSamples(); ++i)
        {
            identical = identical && first.audio.getSample (c, i) == again.audio.getSample (c, i);
            differs =
                differs
                || (i < other.audio.getNumSamples() && first.audio.getSample (c, i) != other.audio.getSample (c, i));
        }

    EXPECT_TRUE (identical);
    EXPECT_TRUE (differs); // the snares' and hats' noise follows the seed

    EXPECT_NE (runTool ({ "demo", "-o", path (folder.getChildFile ("d.wav")), "--seed", "1.5" }).exitCode, 0);
    EXPECT_FALSE (folder.getChildFile ("d.wav").exists());
}

//==============================================================================
TEST (MidiRender, StandardOutputGetsTheSameWavAndNothingElse)
{
    const auto folder = freshFolder ("stdout");
    const auto midi = writeMidiFile (folder.getChildFile ("two.mid"), { { 0, 36, 100, 240 }, { 480, 42, 90, 240 } });
    const juce::StringArray common { "--bits", "16", "--seed", "3", "--tail", "0.3" };

    auto toFile = juce::StringArray { "midi", path (midi), "-o", path (folder.getChildFile ("two.wav")) };
    toFile.addArray (common);
    auto toStdout = juce::StringArray { "midi", path (midi), "-o", "-" };
    toStdout.addArray (common);

    ASSERT_EQ (runTool (toFile).exitCode, 0);
    const auto piped = runTool (toStdout);
    ASSERT_EQ (piped.exitCode, 0) << piped.err;
    EXPECT_TRUE (piped.err.startsWith ("Wrote the WAV to standard output (")) << piped.err;
    EXPECT_FALSE (folder.getChildFile ("-").exists());

    juce::MemoryBlock written;
    ASSERT_TRUE (folder.getChildFile ("two.wav").loadFileAsData (written));
    EXPECT_EQ (piped.outBytes.size(), written.getSize());
    EXPECT_EQ (
        std::memcmp (piped.outBytes.data(), written.getData(), juce::jmin (written.getSize(), piped.outBytes.size())),
        0);
    EXPECT_TRUE (readWav (piped.outBytes).ok);
}

TEST (LevelWarning, NamesThePeakAndALevelThatKeepsTheRenderClean)
{
    const auto folder = freshFolder ("level");
    const auto midi = writeMidiFile (folder.getChildFile ("loud.mid"), { { 0, 36, 127, 240 }, { 960, 36, 127, 240 } });
    const auto render = [&] (const juce::String& output)
    {
        const auto file = folder.getChildFile ("loud.wav");
        const auto run = runTool ({ "midi", path (midi), "-o", path (file), "--bits", "32f", "--set",
                                    "kickClickType=Tick", "--set", "kickSpace=0", "--set", "output=" + output });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return std::make_pair (run.err, readWav (file).audio);
    };

    const auto [loudWarning, loud] = render ("6");
    ASSERT_TRUE (loudWarning.startsWith ("thrumwell-render: warning: the level drove the master soft clipper on "))
        << loudWarning;
    EXPECT_TRUE (loudWarning.contains ("(peak " + juce::String (peak (loud, 0, 1 << 30), 3) + ", about "))
        << loudWarning;
    EXPECT_EQ (loudWarning.indexOfChar ('\n'), loudWarning.length() - 1);

    const auto suggested = loudWarning.fromLastOccurrenceOf ("--set output=", false, false).trim();
    ASSERT_TRUE (suggested.containsOnly ("-.0123456789")) << loudWarning;
    EXPECT_LT (suggested.getDoubleValue(), 6.0);

    // The level it names keeps every sample at or below the clipper's knee.
    const auto [cleanWarning, clean] = render (suggested);
    EXPECT_TRUE (cleanWarning.isEmpty()) << cleanWarning;
    EXPECT_LE (peak (clean, 0, 1 << 30), 0.8f);
    EXPECT_GT (peak (clean, 0, 1 << 30), 0.7f);
}
