#pragma once

#include "engine/KitEngine.h"
#include "engine/KitParams.h"
#include "engine/ReverbGate.h"
#include "engine/voices/Voice.h"

#include <array>

/** The synthesis engine: a fixed pool of 32 voices for the five sounds, the per-hit Living
    variation and the shared reverb with its gate.

    Construction and prepare allocate; everything else runs on the audio thread (or inside one
    offline render) and never allocates, locks or touches the file system.
*/
class DrumEngine : public KitEngine
{
public:
    static constexpr int numVoices = 32;
    static constexpr int numSounds = 5;
    static constexpr int chunkSize = 256;

    explicit DrumEngine (juce::int64 seed);
    ~DrumEngine() override;

    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const KitParams& newParameters) noexcept override;
    void trigger (int sound, int variant, bool living, float velocity, float semitones) override;
    void stopSound (int sound) override;
    void render (const KitOutputs& outputs, int numSamples) override;
    bool isSounding() const override;
    bool isIdle() const noexcept override;

    void setReverbEnabled (bool shouldBeEnabled) noexcept override { reverbEnabled = shouldBeEnabled; }
    bool isReverbEnabled() const noexcept { return reverbEnabled; }

    /** The current snapshot, as the last setParameters left it. */
    const KitParams& getParameters() const noexcept { return params; }

    /** Read access for tests and meters. */
    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    const ReverbGate& getReverbGate() const noexcept { return reverbGate; }

private:
    Voice& allocateVoice (int sound) noexcept;
    void fadeOutSound (int sound, float step) noexcept;
    float decayCoefficient (double seconds) const noexcept;
    void renderChunk (const KitOutputs& outputs, int offset, int numSamples) noexcept;
    /** Calls visit (voice) for every voice in activeVoices, in index order. */
    template <typename Visit>
    void forEachActiveVoice (Visit&& visit) noexcept;

    bool reverbEnabled = true;
    ReverbGate reverbGate;
    KitParams params;
    std::array<Voice, numVoices> voices;
    // Bit i set: voices[i] may be active. Set on allocation; a bit whose voice has ended is
    // cleared after the chunk it ended in, so that a silent engine looks at no voice at all.
    juce::uint32 activeVoices = 0;
    static_assert (numVoices <= 32);

    float soundScratch[numSounds][2][chunkSize] {};
    float sendScratch[2][chunkSize] {};

    float livingAmount = 0.0f;
    float semitoneOffset = 0.0f;
    double sampleRate = 48000.0;
    float sampleRateF = 48000.0f;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (DrumEngine)
};
