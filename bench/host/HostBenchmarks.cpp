// Cost of one block through the wrappers a host uses: the built LV2 bundle through lilv and the
// built VST3 through JUCE's VST3 hosting. Idle (every sound struck once, then silence until the
// voices and the reverb's tail have died away) and the groove of GrooveBar.h, at blocks of 64
// and 1024. One iteration is one block; pct_core_48k is the share of one core that real-time
// playback at 48 kHz needs. lv2HostOnly is the same loop as lv2Idle without the plug-in's run():
// the host's own share, to take off the other figures. THRUMWELL_BENCH_LV2_BUNDLE and
// THRUMWELL_BENCH_VST3_BUNDLE name other builds' bundles to load instead of this build's.

#include "../GrooveBar.h"
#include "../LoopTimer.h"
#include "Lv2Host.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr double liveRate = 48000.0;
    constexpr double settleSeconds = 20.0;
    constexpr int idleNotes[] = { 36, 38, 39, 42, 46 };
    constexpr int idleVelocity = 100;

    using bench::LoopTimer;

    void addCoreShare (benchmark::State& state, const LoopTimer& timer, int blockSize)
    {
        const auto audioSeconds = (double) state.iterations() * blockSize / liveRate;
        state.counters["pct_core_48k"] = 100.0 * timer.seconds() / audioSeconds;
    }

    int settleBlocks (int blockSize) { return (int) (settleSeconds * liveRate) / blockSize; }

    /** The groove's notes split into blocks, each note at its position in its block. */
    template <typename Block, typename AddNote>
    std::vector<Block> grooveBlocks (int blockSize, AddNote addNote)
    {
        std::vector<Block> blocks ((size_t) ((bench::grooveBarSamples + blockSize - 1) / blockSize));
        for (const auto& note : bench::grooveBar())
            addNote (blocks[(size_t) (note.position / blockSize)], note.position % blockSize, note.note);
        return blocks;
    }

    /** The bundle built beside this program, or another build's (say, one without the tests'
        assertion logging, as hosts get it) named in the environment variable. */
    std::string bundlePath (const char* variable, const char* built)
    {
        const auto* chosen = std::getenv (variable);
        return chosen != nullptr && *chosen != 0 ? chosen : built;
    }

    //==============================================================================
    std::unique_ptr<Lv2Host> makeLv2Host (benchmark::State& state, int blockSize)
    {
        const auto bundle = bundlePath ("THRUMWELL_BENCH_LV2_BUNDLE", THRUMWELL_LV2_BUNDLE);
        auto host = std::make_unique<Lv2Host> (bundle, THRUMWELL_LV2_URI, liveRate, blockSize);
        if (! host->error().empty())
        {
            state.SkipWithError (host->error().c_str());
            return {};
        }
        return host;
    }

    void settleLv2 (Lv2Host& host, int blockSize)
    {
        std::vector<Lv2Host::Note> strike;
        for (const auto note : idleNotes)
            strike.push_back ({ 0, note, idleVelocity });

        host.prepareBlock (strike.data(), (int) strike.size());
        host.run (blockSize);

        for (int block = 0; block < settleBlocks (blockSize); ++block)
        {
            host.prepareBlock (nullptr, 0);
            host.run (blockSize);
        }
    }
} // namespace

static void lv2Idle (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto host = makeLv2Host (state, blockSize);
    if (host == nullptr)
        return;

    settleLv2 (*host, blockSize);

    const LoopTimer timer;

    for (auto _ : state)
    {
        host->prepareBlock (nullptr, 0);
        host->run (blockSize);
        benchmark::ClobberMemory();
    }

    addCoreShare (state, timer, blockSize);
}

BENCHMARK (lv2Idle)->Arg (64)->Arg (1024);

static void lv2HostOnly (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto host = makeLv2Host (state, blockSize);
    if (host == nullptr)
        return;

    const LoopTimer timer;

    for (auto _ : state)
    {
        host->prepareBlock (nullptr, 0);
        benchmark::ClobberMemory();
    }

    addCoreShare (state, timer, blockSize);
}

BENCHMARK (lv2HostOnly)->Arg (64)->Arg (1024);

static void lv2Groove (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto host = makeLv2Host (state, blockSize);
    if (host == nullptr)
        return;

    const auto addNote = [] (std::vector<Lv2Host::Note>& block, int position, int note) {
        block.push_back ({ position, note, bench::grooveVelocity });
    };
    const auto blocks = grooveBlocks<std::vector<Lv2Host::Note>> (blockSize, addNote);

    size_t next = 0;
    const LoopTimer timer;

    for (auto _ : state)
    {
        const auto& notes = blocks[next];
        next = next + 1 < blocks.size() ? next + 1 : 0;
        host->prepareBlock (notes.data(), (int) notes.size());
        host->run (blockSize);
        benchmark::ClobberMemory();
    }

    addCoreShare (state, timer, blockSize);
}

BENCHMARK (lv2Groove)->Arg (64)->Arg (1024);

//==============================================================================
namespace
{
    std::unique_ptr<juce::AudioPluginInstance> makeVst3 (benchmark::State& state, int blockSize)
    {
        const auto bundle = bundlePath ("THRUMWELL_BENCH_VST3_BUNDLE", THRUMWELL_VST3_BUNDLE);
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle);

        juce::String error = "no plug-in in " + juce::String (bundle);
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        if (! types.isEmpty())
            plugin = format.createInstanceFromDescription (*types[0], liveRate, blockSize, error);

        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return {};
        }

        plugin->enableAllBuses();
        plugin->prepareToPlay (liveRate, blockSize);
        return plugin;
    }
} // namespace

static void vst3Idle (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto plugin = makeVst3 (state, blockSize);
    if (plugin == nullptr)
        return;

    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer strike, none;
    for (const auto note : idleNotes)
        strike.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) idleVelocity), 0);

    plugin->processBlock (buffer, strike);
    for (int block = 0; block < settleBlocks (blockSize); ++block)
        plugin->processBlock (buffer, none);

    const LoopTimer timer;

    for (auto _ : state)
    {
        plugin->processBlock (buffer, none);
        benchmark::ClobberMemory();
    }

    addCoreShare (state, timer, blockSize);
    plugin->releaseResources();
}

BENCHMARK (vst3Idle)->Arg (64)->Arg (1024);

static void vst3Groove (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto plugin = makeVst3 (state, blockSize);
    if (plugin == nullptr)
        return;

    const auto addNote = [] (juce::MidiBuffer& block, int position, int note)
    { block.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) bench::grooveVelocity), position); };
    const auto blocks = grooveBlocks<juce::MidiBuffer> (blockSize, addNote);

    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    const LoopTimer timer;

    for (auto _ : state)
    {
        // The host's MIDI buffer is its own; the plug-in may leave output events in it.
        midi.clear();
        midi.addEvents (blocks[next], 0, blockSize, 0);
        next = next + 1 < blocks.size() ? next + 1 : 0;
        plugin->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    addCoreShare (state, timer, blockSize);
    plugin->releaseResources();
}

BENCHMARK (vst3Groove)->Arg (64)->Arg (1024);
