#pragma once

#include "CommandLine.h"
#include "Problem.h"
#include "editor/WavExport.h"

class KitProcessor;

namespace render
{
    /** One-shots are the editor's exports: the same render settings, file names and writer. */
    constexpr double oneShotSampleRate = WavExport::exportSampleRate;
    constexpr double oneShotMaxSeconds = WavExport::exportMaxSeconds;
    using WavExport::exportFileName;

    /** The .sfz file name that goes with a preset's one-shots. */
    juce::String sfzFileName (const juce::String& presetName);

    class OutputFiles;

    /** Renders every sound of the processor's current kit as the editor's export does (with
        the reverb unless dry) and stages the files in folder with files (they appear there
        when files is committed); with sfz also the .sfz mapping. Stops with the
        interruption's exit code when a stop has been requested. */
    Problem writeOneShots (KitProcessor& processor, const juce::File& folder, bool dry, SampleFormat format, bool sfz,
                           OutputFiles& files);

    /** The SFZ text for the current note map: every mapped note plays its sound's one-shot
        (with its stored semitone offset), the Keys range plays the Keys sound chromatically
        around its root, hats choke each other when Choke is on, and the velocity response
        follows the Velocity parameter. sampleNames holds one file name per sound. */
    juce::String makeSfz (KitProcessor& processor, const juce::StringArray& sampleNames);
} // namespace render
