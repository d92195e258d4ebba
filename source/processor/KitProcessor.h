#pragma once

#include "NoteMap.h"
#include "engine/KitEngine.h"
#include "kit/KitDefinition.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <optional>

/** The host-facing processor: buses and own outputs, MIDI to hits through the note map, mutes,
    previews, and the master level with a soft clipper.

    The audio thread runs only processBlock (and prepareToPlay, never concurrently with it); it
    takes no lock and allocates nothing. Everything else runs on the message thread. The editor
    talks to the audio thread only through the atomics below and never touches the live engine.
*/
class KitProcessor : public juce::AudioProcessor
{
public:
    static constexpr int maxPads = 16;

    KitProcessor();
    ~KitProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Editor operations (message thread)
    const KitDefinition& kit() const noexcept { return definition; }
    int hitCount (int pad) const;
    void requestPreview (int pad);
    void requestRelease (int pad);
    bool ownOutputOn (int index) const;
    bool ownOutputLive (int index) const;
    juce::String outputName (int index) const;

    /** Renders one hit of a pad with a fresh engine (seed 24301, Living off); never touches
        the live engine, so it may run while the host plays. */
    juce::AudioBuffer<float> renderOffline (int pad, bool withReverb, double sampleRate, double maxSeconds);

    /** Replaces the live engine (tests inject a recording engine). Never while the host is
        processing; call prepareToPlay afterwards. */
    void replaceEngine (std::unique_ptr<KitEngine> newEngine) { engine = std::move (newEngine); }

    //==============================================================================
    // Note map, Keys mode and note learn (message thread)
    juce::Array<int> notesForSound (int pad) const;
    void clearNotes (int pad);
    void resetNotesToDefaults();
    void setLearnTarget (int pad);
    void setKeysPad (int value);
    void setKeysLow (int value);
    void setKeysHigh (int value);
    void setKeysRoot (int value);
    juce::ValueTree makeNotesTree() const;
    void loadNotes (const juce::ValueTree& tree);
    juce::File defaultNotesFile();
    bool saveDefaultNotes();

    /** What a note plays: Keys range first, then the note map; empty for no pad. */
    std::optional<NoteMap::Entry> resolveNote (int note) const noexcept;

    /** The raw packed entry of a note (0 for notes outside 0..127). */
    juce::uint32 noteEntry (int note) const noexcept;

    //==============================================================================
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> notesVersion { 0 };
    std::atomic<int> keysPad { -1 };
    std::atomic<int> keysLow { 60 };
    std::atomic<int> keysHigh { 84 };
    std::atomic<int> keysRoot { 60 };

private:
    const KitDefinition& definition;

public:
    juce::AudioProcessorValueTreeState state;
    PresetManager presetManager;

private:
    std::array<std::atomic<int>, maxPads> hitCounts {};
    std::unique_ptr<KitEngine> engine;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain { 1.0f };
    std::atomic<juce::uint32> pendingPreviews { 0 };
    std::atomic<juce::uint32> pendingReleases { 0 };
    std::array<bool, maxPads> muted {};
    std::array<bool, maxPads> wasMuted {};
    std::array<std::atomic<juce::uint32>, 128> noteMap {};

    // Raw parameter values, looked up once so the audio thread never searches by ID.
    std::array<std::atomic<float>*, maxPads> muteValues {};
    std::array<std::atomic<float>*, maxPads> ownOutValues {};
    std::atomic<float>* reverbOwnOutValue = nullptr;
    std::atomic<float>* outputValue = nullptr;

    int numPads() const noexcept { return (int) definition.pads.size(); }
    float currentOutputGain() const noexcept;
    void learnNote (int note) noexcept;
    /** Points every pair at its bus and returns a mask of the channels written to. */
    juce::uint64 fillOutputs (KitOutputs& outputs, juce::AudioBuffer<float>& buffer) const noexcept;
    int ownOutputChannel (int busIndex, bool switchedOn, int numChannels) const noexcept;
    void applyMasterStage (juce::AudioBuffer<float>& buffer, juce::uint64 writtenChannels) noexcept;
    void bumpNotesVersion() noexcept { notesVersion.fetch_add (1); }

    static BusesProperties makeBuses (const KitDefinition& kit);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitProcessor)
};
