/*
 * Renders demos and small MIDI files through the command line and checks the files and messages
 * that come out: new folders, the switch to RF64, quiet runs, FLAC, level changes and MIDI from
 * standard input. Most checks compare two renders made with the same seed, so that a difference
 * can only come from the option under test. Where samples are stored without further rounding they
 * must be equal; where a gain is applied, a small tolerance allows for float arithmetic.
 */
#include "FlacFormat.h"
#include "RenderTool.h"
#include "ToolTestHelpers.h"
#include "WavOutput.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace tool_test;

TEST (MixOutput, IntoAFolderThatDoesNotExistMakesIt)
{
    const auto folder = freshFolder ("mix-folder");
    const auto file = folder.getChildFile ("new/deeper/demo.wav");
    const auto run = runTool ({ "demo", "-o", file.getFullPathName(), "--tail", "0.1" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (readWav (file).ok);
    // The new folder holds the WAV alone, with no temporary file beside it.
    EXPECT_EQ (filesIn (file.getParentDirectory()), juce::StringArray ("demo.wav"));
}

TEST (MixOutput, KnowsWhenAWavOutgrowsItsHeaderAndBecomesRf64)
{
    using render::SampleFormat;
    // Gives sample frames, not bytes: needsRf64 works out the size from channels and format.
    const auto minutes = [] (double m, double rate) { return (juce::int64) (m * 60.0 * rate); };

    // A 59-minute song at 192 kHz in 32-bit float is 5.44 GB.
    EXPECT_TRUE (render::needsRf64 (minutes (59.0, 192000.0), 2, SampleFormat::float32));
    // 59 minutes at 44.1 kHz are 156,114,000 frames of 6 bytes, about 0.94 GB and far below the
    // limit.
    EXPECT_FALSE (render::needsRf64 (minutes (59.0, 44100.0), 2, SampleFormat::int24));
    // Both sides of the limit, with 8 bytes a frame. (2^32 - 44) / 8 is 536,870,906 after integer
    // division. One frame less makes 4,294,967,240 bytes, which with the 44 still fit below 2^32;
    // one frame more makes 4,294,967,256, which with the 44 pass it by 4.
    EXPECT_FALSE (render::needsRf64 ((((juce::int64) 1 << 32) - 44) / 8 - 1, 2, SampleFormat::float32));
    EXPECT_TRUE (render::needsRf64 ((((juce::int64) 1 << 32) - 44) / 8 + 1, 2, SampleFormat::float32));
}

TEST (QuietRun, ReportsProblemsOnly)
{
    const auto folder = freshFolder ("quiet");
    // A ride the kit has no sound for, and a level that drives the clipper: a note and a warning.
    const auto midi = writeMidiFile (folder.getChildFile ("loud.mid"), { { 0, 36, 127, 240 }, { 0, 51, 100, 240 } });
    const auto mix = folder.getChildFile ("loud.wav");
    const juce::StringArray arguments { "midi",   midi.getFullPathName(),
                                        "-o",     mix.getFullPathName(),
                                        "--tail", "0.5",
                                        "--set",  "kickClickType=Tick",
                                        "--set",  "output=6" };

    // The normal run comes first to show that this input does cause a note and a warning. Without
    // it, silence in the quiet runs would prove nothing.
    const auto talkative = runTool (arguments);
    ASSERT_EQ (talkative.exitCode, 0) << talkative.err;
    EXPECT_TRUE (talkative.err.contains ("left out 1 of 2 notes")) << talkative.err;
    EXPECT_TRUE (talkative.err.contains ("warning: the level drove")) << talkative.err;
    EXPECT_TRUE (talkative.out.startsWith ("Wrote ")) << talkative.out;

    for (const auto* flag : { "--quiet", "-q" })
    {
        // A fresh copy for each flag, so that -q is tried without --quiet beside it.
        auto quietArguments = arguments;
        quietArguments.add (flag);
        const auto quiet = runTool (quietArguments);
        ASSERT_EQ (quiet.exitCode, 0) << quiet.err;
        EXPECT_TRUE (quiet.err.isEmpty()) << quiet.err;
        EXPECT_TRUE (quiet.out.isEmpty()) << quiet.out;
        EXPECT_TRUE (readWav (mix).ok);
    }

    // An error must still be printed in a quiet run, or a failure would show only in the exit
    // code.
    const auto failed = runTool (
        { "midi", folder.getChildFile ("none.mid").getFullPathName(), "-o", mix.getFullPathName(), "--quiet" });
    EXPECT_EQ (failed.exitCode, 1);
    EXPECT_TRUE (failed.err.contains ("MIDI file not found")) << failed.err;
}

TEST (MixOutput, ANameEndingInFlacIsAFlacFileWithTheSamplesOfTheWav)
{
    const auto folder = freshFolder ("flac");
    for (const auto* bits : { "16", "24" })
    {
        // The capital letters check that the format is chosen whatever the case of the extension.
        const auto flac = folder.getChildFile (juce::String ("demo") + bits + ".FLAC");
        const auto wav = folder.getChildFile (juce::String ("demo") + bits + ".wav");
        for (const auto& file : { flac, wav })
        {
            const auto run = runTool ({ "demo", "-o", file.getFullPathName(), "--seed", "5", "--bits", bits });
            ASSERT_EQ (run.exitCode, 0) << run.err;
        }

        // The reader takes over the stream, and `true` has it deleted even if no reader can be
        // made. A WAV that merely had a FLAC name would give a null pointer here.
        std::unique_ptr<juce::AudioFormatReader> reader (
            render::makeFlacFormat()->createReaderFor (new juce::FileInputStream (flac), true));
        ASSERT_NE (reader, nullptr) << "not a FLAC file";
        EXPECT_EQ ((int) reader->bitsPerSample, juce::String (bits).getIntValue());
        const auto expected = readWav (wav).audio;
        ASSERT_EQ (reader->lengthInSamples, expected.getNumSamples());
        juce::AudioBuffer<float> decoded (2, expected.getNumSamples());
        ASSERT_TRUE (reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true));
        // Exact equality is fair: 16-bit and 24-bit samples both fit into a float without
        // rounding, and FLAC is lossless.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < decoded.getNumSamples(); ++i)
                ASSERT_EQ (decoded.getSample (channel, i), expected.getSample (channel, i)) << bits << " bits at " << i;
        // The packed file must also be smaller.
        EXPECT_LT (flac.getSize(), wav.getSize());
    }
}

TEST (MixLevel, NormalizeBringsThePeakToTheLevelAskedForAndTheStemsFollow)
{
    const auto folder = freshFolder ("normalize");
    const auto mix = folder.getChildFile ("mix.wav");
    const auto stems = folder.getChildFile ("stems");

    // The levels are in decibels: 0.891251 is 10^(-1/20), so --normalize alone means -1 dB, and
    // 0.501187 is 10^(-6/20). Both rounds write the same mix file, so the one left for the check
    // of the stems is from the second round, the one that wrote them.
    for (const auto& [arguments, expectedPeak] :
         { std::pair<juce::StringArray, float> { { "--normalize" }, 0.891251f },
           std::pair<juce::StringArray, float> { { "--normalize", "-6", "--stems", stems.getFullPathName() },
                                                 0.501187f } })
    {
        // Below the soft clipper's knee, where the stems sum to the mix.
        juce::StringArray line { "demo",  "-o",       mix.getFullPathName(), "--seed", "9", "--bits", "32f",
                                 "--set", "output=-6" };
        line.addArray (arguments);
        const auto run = runTool (line);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains ("normalized to ")) << run.out;
        const auto audio = readWav (mix).audio;
        EXPECT_NEAR (peak (audio, 0, audio.getNumSamples()), expectedPeak, 1.0e-5f);
    }

    // The stems got the mix's gain: they still add up to it.
    const auto audio = readWav (mix).audio;
    // An AudioBuffer doesn't start out silent, so it has to be cleared before adding. A stem may
    // differ in length from the mix; jmin keeps addFrom inside both buffers.
    juce::AudioBuffer<float> sum (2, audio.getNumSamples());
    sum.clear();
    for (const auto& name : filesIn (stems))
    {
        const auto stem = readWav (stems.getChildFile (name)).audio;
        for (int channel = 0; channel < 2; ++channel)
            sum.addFrom (channel, 0, stem, channel, 0, juce::jmin (stem.getNumSamples(), sum.getNumSamples()));
    }
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sum.getNumSamples(); ++i)
            ASSERT_NEAR (sum.getSample (channel, i), audio.getSample (channel, i), 1.0e-5f) << i;
}

TEST (MixLevel, GainScalesEverySampleAfterTheMasterStage)
{
    const auto folder = freshFolder ("gain");
    const auto render = [&] (const juce::StringArray& extra)
    {
        // Each call overwrites the same file, but the audio is returned in memory, so the first
        // render survives the second. EXPECT is used because ASSERT can't return from a lambda
        // that gives back a value.
        const auto file = folder.getChildFile ("demo.wav");
        juce::StringArray line { "demo", "-o", file.getFullPathName(), "--seed", "4", "--bits", "32f" };
        line.addArray (extra);
        const auto run = runTool (line);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return readWav (file).audio;
    };

    const auto plain = render ({});
    const auto quieter = render ({ "--gain", "-6" });
    ASSERT_EQ (plain.getNumSamples(), quieter.getNumSamples());
    // -6 dB is a factor of about 0.501. It holds for each sample only if the gain comes after the
    // clipper, which doesn't scale evenly.
    const auto factor = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < plain.getNumSamples(); ++i)
        ASSERT_NEAR (quieter.getSample (0, i), plain.getSample (0, i) * factor, 1.0e-6f) << i;
}

TEST (MidiInputStream, ADashReadsTheMidiFileFromStandardInput)
{
    const auto folder = freshFolder ("stdin");
    const auto midi = writeMidiFile (folder.getChildFile ("two.mid"), { { 0, 36, 110, 240 }, { 480, 38, 100, 240 } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (midi.loadFileAsData (bytes));

    // Calls render::runTool directly, as the input stream and the terminal flag have to be set by
    // hand. Before `::`, the name render still means the namespace, although this lambda has the
    // same name.
    const auto render = [&] (const juce::String& input, const juce::File& output, bool inIsTerminal)
    {
        // The size is passed along because MIDI data contains zero bytes, at which a plain C
        // string would end. The stream must outlive the call, since terminal only points to it.
        std::istringstream in (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
        std::ostringstream out, err;
        render::TerminalInfo terminal;
        terminal.input = &in;
        terminal.inIsTerminal = inIsTerminal;
        const auto code =
            render::runTool ({ "midi", input, "-o", output.getFullPathName(), "--seed", "1" }, out, err, terminal);
        return std::make_pair (code, juce::String (err.str()));
    };

    const auto piped = render ("-", folder.getChildFile ("piped.wav"), false);
    ASSERT_EQ (piped.first, 0) << piped.second;
    ASSERT_EQ (render (midi.getFullPathName(), folder.getChildFile ("file.wav"), false).first, 0);
    const auto a = readWav (folder.getChildFile ("piped.wav")).audio,
               b = readWav (folder.getChildFile ("file.wav")).audio;
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // With a terminal as input the tool must refuse at once as a usage error, exit code 2, instead
    // of waiting for someone to type a MIDI file.
    const auto fromTerminal = render ("-", folder.getChildFile ("typed.wav"), true);
    EXPECT_EQ (fromTerminal.first, 2);
    EXPECT_TRUE (fromTerminal.second.contains ("standard input, which is a terminal here")) << fromTerminal.second;
    EXPECT_FALSE (folder.getChildFile ("typed.wav").exists());
}
