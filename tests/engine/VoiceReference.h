#pragma once

#include "engine/voices/Voice.h"

#include <cstring>
#include <functional>
#include <vector>

/** The kick, snare and clap routines written plainly, one sample at a time: the references that
    the engine's block renderers must match bit for bit, draw for draw. They read and write the
    same voice fields, so a voice set up by the engine's setup can be rendered by either. Slow,
    and meant to be. The hat's is in HatReference. */
namespace voice_reference
{
    void renderKick (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;
    void renderSnare (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;
    void renderClap (Voice& voice, VoiceContext& context, const VoiceBuffers& buffers, int numSamples) noexcept;

    using RenderFunction = void (*) (Voice&, VoiceContext&, const VoiceBuffers&, int);

    /** One hit of one voice, set up once and rendered in chunks of the given sizes (cycled). */
    struct Hit
    {
        KitParams params;
        int sound = 0;
        std::function<void (Voice&, VoiceContext&)> setUp;
        double sampleRate = 48000.0;
        std::vector<int> chunks { 64 };
        int numSamples = 24000;
        float livingAmount = 0.0f;
        float semitones = 0.0f;
        int chokeAfter = -1; // samples after which a choke fade starts; -1 for none
        juce::int64 seed = 917;
    };

    /** Everything the render wrote, into buffers holding a pattern, and what it left behind. */
    struct Rendered
    {
        std::vector<float> channels[4]; // left, right, send left, send right
        int endAge = 0;
        bool ended = false;
        juce::int64 seed = 0;
    };

    Rendered renderHit (const Hit& hit, RenderFunction render);

    /** Index of the first sample whose bits differ, or -1. */
    long firstDifference (const std::vector<float>& a, const std::vector<float>& b);
} // namespace voice_reference
