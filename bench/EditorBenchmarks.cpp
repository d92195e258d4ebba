// The editor's 30 Hz timer tick: idle (nothing changed) and with a re-render of the wave view.
// Both must stay well inside one frame (33 ms): idle in microseconds, a re-render under 16 ms.

#include "editor/KitEditor.h"
#include "presets/FactoryPresets.h"
#include "processor/KitProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    // The factory preset and sound whose wave-view renders take longest (see the
    // waveViewPreset benchmarks): a long, reverberant 808 kick.
    constexpr auto heaviestPreset = "808 Machine";
    constexpr int heaviestSound = 0;

    void loadFactoryPreset (KitProcessor& processor, const char* name)
    {
        for (const auto& preset : factoryPresetList())
            if (juce::String (preset.name) == name)
                for (const auto& value : preset.values)
                    if (auto* parameter = processor.state.getParameter (value.paramID))
                        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.value));
    }
} // namespace

static void editorIdleTick (benchmark::State& state)
{
    KitProcessor processor;
    KitEditor editor (processor);
    editor.runTimerTick();
    const auto renders = editor.getWaveRenderCount();

    for (auto _ : state)
        editor.runTimerTick();

    if (editor.getWaveRenderCount() != renders)
        state.SkipWithError ("an idle tick re-rendered the wave view");
}

BENCHMARK (editorIdleTick)->Unit (benchmark::kMicrosecond);

static void editorRenderTick (benchmark::State& state)
{
    KitProcessor processor;
    loadFactoryPreset (processor, heaviestPreset);
    KitEditor editor (processor);
    editor.selectSound (heaviestSound);
    editor.runTimerTick();
    const auto renders = editor.getWaveRenderCount();

    for (auto _ : state)
    {
        editor.resized(); // a new layout forces the next tick to render again
        editor.runTimerTick();
    }

    if (editor.getWaveRenderCount() != renders + (int) state.iterations())
        state.SkipWithError ("a tick after a layout did not re-render the wave view");
}

BENCHMARK (editorRenderTick)->Unit (benchmark::kMillisecond);
