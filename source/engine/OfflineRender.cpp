/*
 * Renders one hit offline: it prepares the engine, triggers and releases the sound, then pulls
 * chunks into one stereo pair until the engine falls silent or the length runs out. Gain and soft
 * clipping follow over the whole render. Trimming and the end fade come last, so both work on the
 * clipped signal.
 */
#include "engine/OfflineRender.h"
#include "engine/dsp/DspRules.h"
#include "engine/dsp/SoftClipper.h"

namespace
{
    constexpr int renderChunk = 512;
    constexpr float audible = 0.0001f;
    constexpr int fadeLength = 64;

    int lastAudibleIndex (const float* samples, int numSamples) noexcept
    {
        // Index 0 also stands for a silent or empty channel.
        for (int i = numSamples - 1; i >= 1; --i)
            if (std::abs (samples[i]) > audible)
                return i;

        return 0;
    }
} // namespace

juce::AudioBuffer<float> renderHit (KitEngine& engine, int sound, double sampleRate, float outputDb, double maxSeconds)
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0 && std::isfinite (maxSeconds)))
        return {};

    const auto wanted = maxSeconds * sampleRate;
    // Capped while still a double, because converting a value beyond the int range is undefined.
    const auto length = wanted <= 0.0 ? 0 : (int) std::min (wanted, (double) std::numeric_limits<int>::max());

    engine.prepare (sampleRate);
    engine.trigger (sound, 0, false, 1.0f, 0.0f);
    engine.release (sound);

    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto minimumLength = (int) (0.02 * sampleRate);
    int rendered = 0;

    while (rendered < length)
    {
        const auto chunk = std::min (renderChunk, length - rendered);

        KitOutputs outputs;

        // Every output shares one pair, so the sounds and the reverb return meet in a single
        // stereo mix.
        for (int i = 0; i < KitOutputs::maxSounds; ++i)
        {
            outputs.left[i] = left + rendered;
            outputs.right[i] = right + rendered;
        }

        outputs.reverbLeft = left + rendered;
        outputs.reverbRight = right + rendered;

        engine.render (outputs, chunk);
        rendered += chunk;

        // At 48000 Hz the minimum is 960 samples, so the earliest stop comes after the second
        // chunk, at 1024.
        if (! (engine.isSounding() || rendered <= minimumLength))
            break;
    }

    const auto gain = dsp_rules::levelGain (outputDb, 1.0f);

    for (auto* channel : { left, right })
        for (int i = 0; i < rendered; ++i)
            channel[i] = softClip (gain * channel[i]);

    const auto last = std::max (lastAudibleIndex (left, rendered), lastAudibleIndex (right, rendered));
    // At 48000 Hz a last audible index of 9999 keeps 10480 samples, if that many were rendered.
    const auto newLength =
        (int) std::min ((juce::int64) last + (juce::int64) (0.01 * sampleRate) + 1, (juce::int64) rendered);

    const auto fade = std::min (newLength, fadeLength);

    for (auto* channel : { left, right })
        for (int j = 0; j < fade; ++j)
            channel[newLength - fade + j] *= 1.0f - (float) j / (float) fade;

    buffer.setSize (2, newLength, true);
    return buffer;
}
