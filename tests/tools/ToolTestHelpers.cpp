#include "ToolTestHelpers.h"

#include "RenderTool.h"
#include "support/TestEnvironment.h"

#include <sstream>

namespace tool_test
{
    ToolRun runTool (const juce::StringArray& arguments)
    {
        std::ostringstream out, err;
        ToolRun run;
        run.exitCode = render::runTool (arguments, out, err);
        run.outBytes = out.str();
        run.out = run.outBytes;
        run.err = err.str();
        return run;
    }

    namespace
    {
        WavContents readWavFrom (juce::InputStream* stream)
        {
            WavContents contents;
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream, true));
            if (reader == nullptr)
                return contents;

            contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            contents.ok = reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
            contents.sampleRate = reader->sampleRate;
            contents.bitsPerSample = (int) reader->bitsPerSample;
            contents.isFloat = reader->usesFloatingPointData;
            return contents;
        }
    } // namespace

    WavContents readWav (const juce::File& file) { return readWavFrom (new juce::FileInputStream (file)); }

    WavContents readWav (const std::string& bytes)
    {
        return readWavFrom (new juce::MemoryInputStream (bytes.data(), bytes.size(), true));
    }

    juce::File writeMidiFile (const juce::File& file, const std::vector<Note>& notes, const std::vector<Tempo>& tempi,
                              int endTick)
    {
        int numTracks = 1;
        for (const auto& note : notes)
            numTracks = juce::jmax (numTracks, note.track + 1);

        std::vector<juce::MidiMessageSequence> tracks ((size_t) numTracks);

        for (const auto& tempo : tempi)
        {
            auto message = juce::MidiMessage::tempoMetaEvent ((int) std::llround (60.0e6 / tempo.bpm));
            message.setTimeStamp (tempo.tick);
            tracks[0].addEvent (message);
        }

        for (const auto& note : notes)
        {
            auto& track = tracks[(size_t) note.track];
            track.addEvent (juce::MidiMessage::noteOn (note.channel, note.note, (juce::uint8) note.velocity),
                            note.tick);
            track.addEvent (juce::MidiMessage::noteOff (note.channel, note.note), note.tick + note.lengthTicks);
        }

        // The JUCE writer ends a track at its last event unless the track holds its own end.
        if (endTick > 0)
            for (auto& track : tracks)
                if (track.getNumEvents() == 0 || track.getEndTime() < endTick)
                    track.addEvent (juce::MidiMessage::endOfTrack(), endTick);

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        for (auto& track : tracks)
        {
            track.sort();
            track.updateMatchedPairs();
            midi.addTrack (track);
        }

        file.deleteFile();
        juce::FileOutputStream stream (file);
        midi.writeTo (stream, 1);
        return file;
    }

    std::vector<juce::uint8> midiFileBytes (int format, int division,
                                            const std::vector<std::vector<juce::uint8>>& tracks)
    {
        const auto bigEndian = [] (std::vector<juce::uint8>& bytes, juce::uint32 value, int size)
        {
            for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
                bytes.push_back ((juce::uint8) (value >> shift));
        };

        std::vector<juce::uint8> bytes { 'M', 'T', 'h', 'd' };
        bigEndian (bytes, 6, 4);
        bigEndian (bytes, (juce::uint32) format, 2);
        bigEndian (bytes, (juce::uint32) tracks.size(), 2);
        bigEndian (bytes, (juce::uint32) division, 2);

        for (const auto& track : tracks)
        {
            bytes.insert (bytes.end(), { 'M', 'T', 'r', 'k' });
            bigEndian (bytes, (juce::uint32) track.size(), 4);
            bytes.insert (bytes.end(), track.begin(), track.end());
        }
        return bytes;
    }

    std::vector<juce::uint8> twoHitTrack()
    {
        return {
            0x00, 0x99, 36, 100, 0x30, 0x89, 36, 0, 0x30, 0x99, 38, 100, 0x30, 0x89, 38, 0, 0x00, 0xff, 0x2f, 0x00
        };
    }

    juce::File writeBytes (const juce::File& file, const std::vector<juce::uint8>& bytes)
    {
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    juce::File freshFolder (const juce::String& name)
    {
        auto folder = thrumwell_test::temporaryHome().getChildFile ("work").getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    float peak (const juce::AudioBuffer<float>& audio, int start, int end)
    {
        start = juce::jlimit (0, audio.getNumSamples(), start);
        end = juce::jlimit (start, audio.getNumSamples(), end);
        float result = 0.0f;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            result = juce::jmax (result, audio.getMagnitude (channel, start, end - start));
        return result;
    }

    juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }
} // namespace tool_test
