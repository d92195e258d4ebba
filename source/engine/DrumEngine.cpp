/*
 * Plays a fixed pool of drum voices and mixes them, with a shared gated reverb, into the caller's
 * buffers. A trigger fades earlier hits where needed, claims a voice, lets the sound's set-up
 * function fill it, then applies velocity and arms the gate. Rendering runs in chunks: active
 * voices add into a scratch pair per sound and a common send pair, the reverb reads the send, and
 * the scratch is added to the outputs. The bit mask of active voices ties these steps together,
 * and one random generator serves both set-up and rendering, so the order of voices affects the
 * result.
 */
#include "engine/dsp/DeterministicMath.h"
#include "engine/DrumEngine.h"
#include "engine/dsp/DspRules.h"

namespace
{
    // These values index the scratch buffers, the output pairs and the Living amounts in trigger,
    // so they must stay contiguous from 0 and below numSounds.
    enum Sound
    {
        kick = 0,
        snare = 1,
        clap = 2,
        closedHat = 3,
        openHat = 4
    };

    // Compared with a strict greater-than, so a voice whose send is exactly zero neither arms the
    // gate nor counts as feeding the room.
    constexpr float sendThreshold = 0.0f;
    // A linear peak of about -94 dB; a reverb tail at or below it no longer counts as sounding.
    constexpr float soundingThreshold = 2.0e-5f;
} // namespace

//==============================================================================
DrumEngine::DrumEngine (juce::int64 seed)
    : random (seed)
{
    prepare (48000.0);
}

DrumEngine::~DrumEngine() = default;

void DrumEngine::prepare (double newSampleRate)
{
    // A NaN, infinite or sub-1000 Hz rate is ignored and the previous one stays in force. The
    // double and float copies change together because voices use both.
    if (std::isfinite (newSampleRate) && newSampleRate >= 1000.0)
    {
        sampleRate = newSampleRate;
        sampleRateF = (float) newSampleRate;
    }

    reverbGate.prepare (sampleRate, params.reverbSize);
    reset();
}

// Ends all voices at once, without a fade. The parameters and the random generator are left alone,
// so the random sequence carries on rather than starting again.
void DrumEngine::reset()
{
    for (auto& voice : voices)
        voice.active = false;

    activeVoices = 0;

    reverbGate.reset();
}

//==============================================================================
void DrumEngine::setParameters (const KitParams& newParameters) noexcept { params = newParameters; }

//==============================================================================
float DrumEngine::decayCoefficient (double seconds) const noexcept
{
    return dsp_rules::decayCoefficient (seconds, sampleRate);
}

template <typename Visit>
void DrumEngine::forEachActiveVoice (Visit&& visit) noexcept
{
    // Works on a copy of the mask, so a visitor may end voices during the walk. Each pass drops
    // the lowest set bit: 0b10100 visits voice 2, then voice 4, and stops at zero, for which
    // __builtin_ctz is undefined.
    for (auto mask = activeVoices; mask != 0; mask &= mask - 1)
        visit (voices[(size_t) __builtin_ctz (mask)]);
}

// Only sets the per-sample fade multiplier; the voice keeps rendering until its own render
// function finds the fade gain low enough to end it.
void DrumEngine::fadeOutSound (int sound, float step) noexcept
{
    forEachActiveVoice (
        [sound, step] (Voice& voice)
        {
            if (voice.active && voice.sound == sound)
                voice.fadeStep = step;
        });
}

// Takes the first inactive voice, or else steals the one with the highest age, which for hats
// counts rendered samples. On equal ages the lowest index wins.
Voice& DrumEngine::allocateVoice (int sound) noexcept
{
    auto* chosen = &voices[0];
    bool found = false;

    for (auto& voice : voices)
    {
        if (! voice.active)
        {
            chosen = &voice;
            found = true;
            break;
        }
    }

    if (! found)
        for (auto& voice : voices)
            if (voice.age > chosen->age)
                chosen = &voice;

    // A stolen voice is cut off without a fade.
    activeVoices |= 1u << (int) (chosen - voices.data());
    *chosen = Voice {};
    // The slot was just overwritten with a default Voice, so no fade or filter state of the
    // earlier hit reaches the new one.
    chosen->sound = sound;
    chosen->active = true;
    chosen->age = 0;
    return *chosen;
}

void DrumEngine::trigger (int sound, int /*variant*/, bool living, float velocity, float semitones)
{
    // The unsigned cast rejects negative values in the same test: -1 becomes a huge number. The
    // sound indexes arrays further down.
    if ((unsigned int) sound >= (unsigned int) numSounds)
        return;

    // Fades must be started before allocateVoice, or the new hit would match the sound and be
    // faded too.
    if (sound == kick)
        fadeOutSound (kick, decayCoefficient (0.004));

    // Either hat chokes both kinds, so a closed hat cuts a ringing open one and a repeated hat
    // cuts its predecessor.
    if ((sound == closedHat || sound == openHat) && params.hatChoke)
    {
        const auto chokeStep = decayCoefficient (0.008);
        fadeOutSound (closedHat, chokeStep);
        fadeOutSound (openHat, chokeStep);
    }

    if (living)
    {
        // Listed in the order of the Sound values, since sound is the index.
        const float amounts[numSounds] = { params.kickLiving, params.snareLiving, params.clapLiving, params.hatLiving,
                                           params.openHatLiving };
        livingAmount = amounts[sound];
    }
    else
    {
        livingAmount = 0.0f;
    }

    semitoneOffset = semitones;

    auto& voice = allocateVoice (sound);
    VoiceContext context { params, random, sampleRate, sampleRateF, livingAmount, semitoneOffset };

    switch (sound)
    {
        case kick:
            setUpKick (voice, context);
            break;
        case snare:
            setUpSnare (voice, context);
            break;
        case clap:
            setUpClap (voice, context);
            break;
        case closedHat:
            setUpHat (voice, context, false);
            break;
        case openHat:
            setUpHat (voice, context, true);
            break;
        default:
            break;
    }

    // Velocity is applied after set-up because set-up writes the level it scales. Negative or NaN
    // velocity gives e = 0, and values above 1 count as 1. With s = 0.5 and velocity 0.25, e is
    // 0.125 and the level is multiplied by 0.5625; with s = 0 velocity has no effect.
    const auto s = params.velocity;
    const auto e = velocity >= 0.0f ? detmath::pow (std::min (velocity, 1.0f), 1.5f) : 0.0f;
    voice.level *= 1.0f - s + s * e;

    if (voice.send > sendThreshold)
        reverbGate.arm (params.reverbGate);

    semitoneOffset = 0.0f;
}

void DrumEngine::stopSound (int sound)
{
    if ((unsigned int) sound >= (unsigned int) numSounds)
        return;

    fadeOutSound (sound, decayCoefficient (0.010));
}

//==============================================================================
void DrumEngine::render (const KitOutputs& outputs, int numSamples)
{
    // The scratch buffers hold chunkSize samples, so 600 samples run as 256, 256 and 88.
    for (int offset = 0; offset < numSamples; offset += chunkSize)
        renderChunk (outputs, offset, std::min (chunkSize, numSamples - offset));

    // Only between calls: a caller that stops once isSounding() turns false (the offline render)
    // has then rendered nothing that a stopped room would have changed.
    if (reverbEnabled && reverbGate.isRoomRunning())
    {
        auto sending = false;
        forEachActiveVoice ([&sending] (const Voice& voice)
                            { sending = sending || (voice.active && voice.send > sendThreshold); });

        reverbGate.stopIfSettled (sending);
    }
}

void DrumEngine::renderChunk (const KitOutputs& outputs, int offset, int numSamples) noexcept
{
    // Nothing playing and the room stopped: the outputs get nothing; only the gate moves on.
    if (activeVoices == 0 && ! reverbGate.isRoomRunning())
    {
        // The send scratch is not cleared on this path; the final true matches the playing == 0
        // passed further down, when no voice has fed the send.
        if (reverbEnabled)
            reverbGate.process (sendScratch[0], sendScratch[1], numSamples, nullptr, nullptr, params.reverbSize,
                                params.reverbGate, params.reverbReturn, true);
        else
            reverbGate.bypass();

        return;
    }

    const auto bytes = sizeof (float) * (size_t) numSamples;

    // Only the scratch pairs of sounds with a voice are cleared, rendered into and added: adding
    // the others' zeros would change nothing.
    unsigned int playing = 0;

    forEachActiveVoice (
        [&playing] (Voice& voice)
        {
            // A voice can already be inactive while its bit is still set, for example when its
            // set-up ended it.
            if (! voice.active)
                return;

            if ((unsigned int) voice.sound >= (unsigned int) numSounds)
                voice.active = false;
            else
                playing |= 1u << voice.sound;
        });

    for (int sound = 0; sound < numSounds; ++sound)
    {
        if ((playing >> sound) & 1u)
        {
            std::memset (soundScratch[sound][0], 0, bytes);
            std::memset (soundScratch[sound][1], 0, bytes);
        }
    }

    if (playing != 0 || reverbGate.isRoomRunning())
    {
        std::memset (sendScratch[0], 0, bytes);
        std::memset (sendScratch[1], 0, bytes);
    }

    // The Living amount and semitone offset matter only during set-up, so rendering passes zeros.
    VoiceContext context { params, random, sampleRate, sampleRateF, 0.0f, 0.0f };

    // Hats that follow each other in voice order, with nothing else between them, render
    // together (their filters side by side in vector lanes): every buffer still gets its adds,
    // and the generator its draws, in the order of one voice after another.
    Voice* hats[maxHatLanes] {};
    // Buffers are kept per lane because closed and open hats write to different scratch pairs
    // while sharing the send.
    VoiceBuffers hatBuffers[maxHatLanes] {};
    int numHats = 0;

    const auto renderPendingHats = [&]
    {
        renderHats (hats, hatBuffers, numHats, context, numSamples);
        numHats = 0;
    };

    forEachActiveVoice (
        [&] (Voice& voice)
        {
            if (! voice.active)
                return;

            const VoiceBuffers buffers { soundScratch[voice.sound][0], soundScratch[voice.sound][1], sendScratch[0],
                                         sendScratch[1] };

            if (voice.sound == closedHat || voice.sound == openHat)
            {
                hats[numHats] = &voice;
                hatBuffers[numHats++] = buffers;

                if (numHats == maxHatLanes)
                    renderPendingHats();

                return;
            }

            // Flushing first keeps the voice order: hat, hat, snare, hat renders as two hats, the
            // snare, then one hat.
            renderPendingHats();

            switch (voice.sound)
            {
                case kick:
                    renderKick (voice, context, buffers, numSamples);
                    break;
                case snare:
                    renderSnare (voice, context, buffers, numSamples);
                    break;
                case clap:
                    renderClap (voice, context, buffers, numSamples);
                    break;
                default:
                    break;
            }
        });

    // Renders the hats left over when the walk ends on a group that never filled the lanes.
    renderPendingHats();

    // Voices that ended in this chunk are no longer visited.
    for (auto mask = activeVoices; mask != 0; mask &= mask - 1)
        if (const auto i = __builtin_ctz (mask); ! voices[(size_t) i].active)
            activeVoices &= ~(1u << i);

    if (reverbEnabled)
    {
        // A null output must stay null, since adding the offset would turn it into an invalid
        // non-null pointer.
        auto* reverbLeft = outputs.reverbLeft != nullptr ? outputs.reverbLeft + offset : nullptr;
        auto* reverbRight = outputs.reverbRight != nullptr ? outputs.reverbRight + offset : nullptr;
        reverbGate.process (sendScratch[0], sendScratch[1], numSamples, reverbLeft, reverbRight, params.reverbSize,
                            params.reverbGate, params.reverbReturn, playing == 0);
    }
    else
    {
        reverbGate.bypass();
    }

    // The playing bits were gathered before rendering, so a sound whose last voice ended within
    // this chunk still has its final samples mixed in.
    for (int sound = 0; sound < numSounds; ++sound)
    {
        if (((playing >> sound) & 1u) == 0)
            continue;

        if (auto* left = outputs.left[sound])
            juce::FloatVectorOperations::add (left + offset, soundScratch[sound][0], numSamples);

        if (auto* right = outputs.right[sound])
            juce::FloatVectorOperations::add (right + offset, soundScratch[sound][1], numSamples);
    }
}

// A bit may outlive its voice until the end of a chunk, but not past a render call: between
// calls the mask says exactly which voices are active.
bool DrumEngine::isIdle() const noexcept
{
    return activeVoices == 0 && ! (reverbEnabled && reverbGate.isRoomRunning());
}

// Looks at the reverb's last peak rather than whether the room runs, so this can turn false while
// isIdle is still false.
bool DrumEngine::isSounding() const { return activeVoices != 0 || reverbGate.getLastPeak() > soundingThreshold; }
