#include "engine/dsp/DeterministicMath.h"
#include "engine/DrumEngine.h"
#include "engine/dsp/DspRules.h"

namespace
{
    enum class Conversion
    {
        plain, // stored as is
        percent, // 0..100 stored as a fraction
        truncated, // int, raw value truncated
        rounded, // int, raw value rounded to the nearest integer
        flag // bool, true above 0.5
    };

    struct Field
    {
        const char* id;
        Conversion conversion;
        float KitParams::*floatMember;
        int KitParams::*intMember;
        bool KitParams::*flagMember;
    };

    // clang-format off
    constexpr Field plain (const char* id, float KitParams::* member)   { return { id, Conversion::plain, member, nullptr, nullptr }; }
    constexpr Field percent (const char* id, float KitParams::* member) { return { id, Conversion::percent, member, nullptr, nullptr }; }
    constexpr Field truncated (const char* id, int KitParams::* member) { return { id, Conversion::truncated, nullptr, member, nullptr }; }
    constexpr Field rounded (const char* id, int KitParams::* member)   { return { id, Conversion::rounded, nullptr, member, nullptr }; }
    constexpr Field flag (const char* id, bool KitParams::* member)     { return { id, Conversion::flag, nullptr, nullptr, member }; }

    using P = KitParams;

    constexpr Field fields[] = {
        plain ("kickTune", &P::kickTune), plain ("kickPitch", &P::kickPitch),
        plain ("kickPitchTime", &P::kickPitchTime), percent ("kickPitchCurve", &P::kickPitchCurve),
        plain ("kickAttack", &P::kickAttack), plain ("kickHold", &P::kickHold), plain ("kickDecay", &P::kickDecay),
        percent ("kickPunch", &P::kickPunch), percent ("kickSub", &P::kickSub),
        plain ("kickSubLength", &P::kickSubLength), percent ("kickClick", &P::kickClick),
        plain ("kickClickTone", &P::kickClickTone), plain ("kickClickLength", &P::kickClickLength),
        truncated ("kickClickType", &P::kickClickType), percent ("kickDrive", &P::kickDrive),
        plain ("kickTone", &P::kickTone), plain ("kickLevel", &P::kickLevel), percent ("kickSpace", &P::kickSpace),
        percent ("kickLiving", &P::kickLiving), flag ("kickLivPitch", &P::kickLivPitch),
        flag ("kickLivEnv", &P::kickLivEnv), flag ("kickLivClick", &P::kickLivClick),

        truncated ("snareType", &P::snareType), plain ("snareTune", &P::snareTune),
        percent ("snareSnap", &P::snareSnap), percent ("snareTone", &P::snareTone),
        plain ("snareBody", &P::snareBody), plain ("snareDecay", &P::snareDecay),
        percent ("snareWidth", &P::snareWidth), plain ("snareLevel", &P::snareLevel),
        percent ("snareSpace", &P::snareSpace), percent ("snareLiving", &P::snareLiving),
        flag ("snareLivPitch", &P::snareLivPitch), flag ("snareLivTone", &P::snareLivTone),
        flag ("snareLivEnv", &P::snareLivEnv),

        rounded ("clapBursts", &P::clapBursts), plain ("clapSpread", &P::clapSpread),
        plain ("clapTone", &P::clapTone), percent ("clapReso", &P::clapReso), plain ("clapDecay", &P::clapDecay),
        percent ("clapWidth", &P::clapWidth), plain ("clapLevel", &P::clapLevel),
        percent ("clapSpace", &P::clapSpace), percent ("clapLiving", &P::clapLiving),
        flag ("clapLivTiming", &P::clapLivTiming), flag ("clapLivTone", &P::clapLivTone),
        flag ("clapLivReso", &P::clapLivReso), flag ("clapLivEnv", &P::clapLivEnv),

        percent ("hatMetal", &P::hatMetal), plain ("hatPitch", &P::hatPitch), percent ("hatFizz", &P::hatFizz),
        plain ("hatCutoff", &P::hatCutoff), percent ("hatReso", &P::hatReso), plain ("hatTone", &P::hatTone),
        percent ("hatAttackTone", &P::hatAttackTone), plain ("hatAttack", &P::hatAttack),
        plain ("hatClosedDecay", &P::hatClosedDecay), plain ("hatOpenDecay", &P::hatOpenDecay),
        flag ("hatChoke", &P::hatChoke), percent ("hatWidth", &P::hatWidth),
        plain ("hatClosedLevel", &P::hatClosedLevel), plain ("hatOpenLevel", &P::hatOpenLevel),
        percent ("hatSpace", &P::hatSpace), percent ("hatLiving", &P::hatLiving),
        flag ("hatLivFilter", &P::hatLivFilter), flag ("hatLivReso", &P::hatLivReso),
        flag ("hatLivPitch", &P::hatLivPitch), flag ("hatLivEnv", &P::hatLivEnv),
        percent ("openHatLiving", &P::openHatLiving), flag ("openHatLivFilter", &P::openHatLivFilter),
        flag ("openHatLivReso", &P::openHatLivReso), flag ("openHatLivPitch", &P::openHatLivPitch),
        flag ("openHatLivEnv", &P::openHatLivEnv),

        percent ("reverbSize", &P::reverbSize), plain ("reverbGate", &P::reverbGate),
        percent ("reverbReturn", &P::reverbReturn), percent ("velocity", &P::velocity), plain ("output", &P::output),

        flag ("kickMute", &P::kickMute), flag ("snareMute", &P::snareMute), flag ("clapMute", &P::clapMute),
        flag ("closedHatMute", &P::closedHatMute), flag ("openHatMute", &P::openHatMute),
        flag ("kickOwnOut", &P::kickOwnOut), flag ("snareOwnOut", &P::snareOwnOut),
        flag ("clapOwnOut", &P::clapOwnOut), flag ("closedHatOwnOut", &P::closedHatOwnOut),
        flag ("openHatOwnOut", &P::openHatOwnOut), flag ("reverbOwnOut", &P::reverbOwnOut),
    };
    // clang-format on

    constexpr int numFields = (int) std::size (fields);

    enum Sound
    {
        kick = 0,
        snare = 1,
        clap = 2,
        closedHat = 3,
        openHat = 4
    };

    constexpr float sendThreshold = 0.0f;
    constexpr float soundingThreshold = 2.0e-5f;
} // namespace

//==============================================================================
DrumEngine::DrumEngine (juce::int64 seed)
    : random (seed)
{
    static_assert (numFields == 89, "every KitParams field needs an entry");
    prepare (48000.0);
}

DrumEngine::~DrumEngine() = default;

void DrumEngine::prepare (double newSampleRate)
{
    if (std::isfinite (newSampleRate) && newSampleRate >= 1000.0)
    {
        sampleRate = newSampleRate;
        sampleRateF = (float) newSampleRate;
    }

    reverbGate.prepare (sampleRate, params.reverbSize);
    reset();
}

void DrumEngine::reset()
{
    for (auto& voice : voices)
        voice.active = false;

    reverbGate.reset();
}

//==============================================================================
void DrumEngine::cacheParameterPointers (const juce::AudioProcessorValueTreeState& state) noexcept
{
    cachedState = &state;

    for (int i = 0; i < numFields; ++i)
        rawValues[(size_t) i] = state.getRawParameterValue (fields[i].id);
}

void DrumEngine::updateParameters (const juce::AudioProcessorValueTreeState& state)
{
    // One lookup (allocation-free) also catches a new tree built where an old one used to be.
    if (cachedState != &state || state.getRawParameterValue (fields[0].id) != rawValues[0])
        cacheParameterPointers (state);

    auto next = params;

    for (int i = 0; i < numFields; ++i)
    {
        const auto* raw = rawValues[(size_t) i];

        if (raw == nullptr)
            continue;

        const auto value = raw->load();
        const auto& field = fields[i];

        switch (field.conversion)
        {
            case Conversion::plain:
                next.*field.floatMember = value;
                break;
            case Conversion::percent:
                next.*field.floatMember = value / 100.0f;
                break;
            case Conversion::truncated:
                next.*field.intMember = (int) value;
                break;
            case Conversion::rounded:
                next.*field.intMember = juce::roundToInt (value);
                break;
            case Conversion::flag:
                next.*field.flagMember = value > 0.5f;
                break;
        }
    }

    params = next;
}

//==============================================================================
float DrumEngine::decayCoefficient (double seconds) const noexcept
{
    return dsp_rules::decayCoefficient (seconds, sampleRate);
}

void DrumEngine::fadeOutSound (int sound, float step) noexcept
{
    for (auto& voice : voices)
        if (voice.active && voice.sound == sound)
            voice.fadeStep = step;
}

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
    *chosen = Voice {};
    chosen->sound = sound;
    chosen->active = true;
    chosen->age = 0;
    return *chosen;
}

void DrumEngine::trigger (int sound, int /*variant*/, bool living, float velocity, float semitones)
{
    if ((unsigned int) sound >= (unsigned int) numSounds)
        return;

    if (sound == kick)
        fadeOutSound (kick, decayCoefficient (0.004));

    if ((sound == closedHat || sound == openHat) && params.hatChoke)
    {
        const auto chokeStep = decayCoefficient (0.008);
        fadeOutSound (closedHat, chokeStep);
        fadeOutSound (openHat, chokeStep);
    }

    if (living)
    {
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
    for (int offset = 0; offset < numSamples; offset += chunkSize)
        renderChunk (outputs, offset, std::min (chunkSize, numSamples - offset));

    // Only between calls: a caller that stops once isSounding() turns false (the offline render)
    // has then rendered nothing that a stopped room would have changed.
    if (reverbEnabled)
    {
        auto sending = false;

        for (const auto& voice : voices)
            sending = sending || (voice.active && voice.send > sendThreshold);

        reverbGate.stopIfSettled (sending);
    }
}

void DrumEngine::renderChunk (const KitOutputs& outputs, int offset, int numSamples) noexcept
{
    const auto bytes = sizeof (float) * (size_t) numSamples;

    // Only the scratch pairs of sounds with a voice are cleared, rendered into and added: adding
    // the others' zeros would change nothing.
    unsigned int playing = 0;

    for (auto& voice : voices)
    {
        if (! voice.active)
            continue;

        if ((unsigned int) voice.sound >= (unsigned int) numSounds)
            voice.active = false;
        else
            playing |= 1u << voice.sound;
    }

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

    VoiceContext context { params, random, sampleRate, sampleRateF, 0.0f, 0.0f };

    for (auto& voice : voices)
    {
        if (! voice.active)
            continue;

        const VoiceBuffers buffers { soundScratch[voice.sound][0], soundScratch[voice.sound][1], sendScratch[0],
                                     sendScratch[1] };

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
                renderHat (voice, context, buffers, numSamples);
                break;
        }
    }

    if (reverbEnabled)
    {
        auto* reverbLeft = outputs.reverbLeft != nullptr ? outputs.reverbLeft + offset : nullptr;
        auto* reverbRight = outputs.reverbRight != nullptr ? outputs.reverbRight + offset : nullptr;
        reverbGate.process (sendScratch[0], sendScratch[1], numSamples, reverbLeft, reverbRight, params.reverbSize,
                            params.reverbGate, params.reverbReturn, playing == 0);
    }
    else
    {
        reverbGate.bypass();
    }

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

bool DrumEngine::isSounding() const
{
    for (const auto& voice : voices)
        if (voice.active)
            return true;

    return reverbGate.getLastPeak() > soundingThreshold;
}
