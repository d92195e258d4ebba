#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** A minimal LV2 host on lilv for the benchmarks: loads one bundle, instantiates its plug-in
    with the features a real host gives (URID map, options with the block length, bounded
    block length), connects every port (audio outputs to buffers of its own, the atom input to
    a sequence of MIDI events, control inputs at their defaults) and runs it block by block. */
class Lv2Host
{
public:
    struct Note
    {
        int position; // sample position in the block
        int note;
        int velocity;
    };

    Lv2Host (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, int maxBlockSize);
    ~Lv2Host();

    /** Empty when the plug-in was loaded and instantiated; otherwise what failed. */
    const std::string& error() const noexcept { return problem; }

    /** Fills the input sequence with these notes and resets the output sequence, as a host does
        before every run; no allocation. */
    void prepareBlock (const Note* notes, int numNotes) noexcept;

    /** Runs one block of numSamples (at most the maximum block size); call prepareBlock first. */
    void run (int numSamples) noexcept;

    int numAudioOutputs() const noexcept { return (int) audioOutputs.size(); }
    const float* audioOutput (int index) const noexcept { return audioOutputs[(size_t) index].data(); }

private:
    struct World;

    std::unique_ptr<World> world;
    std::string problem;
    std::vector<std::vector<float>> audioOutputs;
    std::vector<float> controls;
    std::vector<uint64_t> inputSequence, outputSequence; // 64-bit words keep the atoms aligned
    uint32_t midiEventType = 0, sequenceType = 0, chunkType = 0;
};
