// Feeds arbitrary bytes to the renderer as a MIDI file: to the reader, whose events must be well
// formed whenever it accepts a file, and then through the whole `midi` command as a user runs
// it (the note check, the channel choice, the render and the WAV), which must end with exit 0
// and a readable WAV, or exit 1 with its warnings and one line of failure on stderr, and
// nothing left behind.

#include "FuzzSupport.h"
#include "MidiInput.h"
#include "RenderTool.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <sstream>

namespace
{
    constexpr double rate = 8000.0;

    void checkEvents (const render::EventList& events)
    {
        fuzz::require (events.lastNoteOnSample() >= 0, "an accepted file without a note-on");
        fuzz::require (events.endSample() >= events.lastNoteOnSample(), "the render ends before the last note");

        juce::int64 previous = 0;
        for (const auto& event : events.events)
        {
            const auto& message = event.message;
            fuzz::requireThat (event.sample >= previous
                                   && event.sample <= (juce::int64) (render::maxMidiSeconds * rate),
                               [&] { return "event out of order or range at sample " + juce::String (event.sample); });
            previous = event.sample;

            fuzz::require (message.getChannel() >= 1 && message.getChannel() <= 16,
                           "a channel message without a channel");
            const auto* raw = message.getRawData();
            for (int i = 1; i < message.getRawDataSize(); ++i)
                fuzz::requireThat (raw[i] < 0x80, [&] { return "data byte " + juce::String (raw[i]) + " kept"; });
        }

        for (const auto& change : events.tempo)
            fuzz::require (std::isfinite (change.bpm) && change.bpm > 0.0, "a tempo that is no tempo");
    }

    juce::File folder()
    {
        static const auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("midi-fuzz");
        return f;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    folder().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    render::EventList events;
    juce::StringArray warnings;
    const auto problem = render::readMidiData (data, size, "fuzz.mid", rate, events, &warnings);
    if (problem.isEmpty())
        checkEvents (events);

    // Renders that would take long are left to the reader's checks above.
    if (problem.isEmpty() && events.endSample() > (juce::int64) (4.0 * rate))
        return 0;

    const auto input = folder().getChildFile ("input.mid");
    const auto output = folder().getChildFile ("output.wav");
    fuzz::writeBytes (input, data, size);
    output.deleteFile();

    juce::StringArray arguments { "midi",
                                  input.getFullPathName(),
                                  "-o",
                                  output.getFullPathName(),
                                  "--sample-rate",
                                  "8000",
                                  "--tail",
                                  "0.1",
                                  "--seed",
                                  "1" };
    if ((size & 1) != 0)
        arguments.addArray ({ "--channel", "all" });

    std::ostringstream out, err;
    const auto exitCode = render::runTool (arguments, out, err);
    const juce::String errText (err.str());

    if (exitCode == 0)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::FileInputStream (output), true));
        fuzz::require (reader != nullptr && reader->lengthInSamples > 0, "exit 0 without a readable WAV");
    }
    else
    {
        fuzz::requireThat (exitCode == 1, [&] { return "exit " + juce::String (exitCode) + ": " + errText; });
        // Warnings first, if any, then the one line that says why it failed.
        auto lines = juce::StringArray::fromLines (errText.trimEnd());
        auto wellFormed = errText.endsWith ("\n") && ! lines.isEmpty()
                          && ! lines[lines.size() - 1].startsWith ("thrumwell-render: warning: ");
        for (const auto& line : lines)
            wellFormed = wellFormed && line.startsWith ("thrumwell-render: ");
        fuzz::requireThat (wellFormed, [&] { return "not warnings and one line of failure on stderr: " + errText; });
        fuzz::require (! output.exists(), "a failed run left its output");
    }

    fuzz::requireThat (folder().findChildFiles (juce::File::findFiles, false, ".*").isEmpty(),
                       [] { return juce::String ("a temporary file was left behind"); });
    return 0;
}
