#pragma once

#include "engine/KitParams.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <iterator>

/** How a parameter's raw value lands in its KitParams field. */
struct SnapshotField
{
    enum class Conversion
    {
        plain, // stored as is
        fraction, // 0..100 (or -100..100) stored as a fraction
        truncated, // int, raw value truncated (choice indices)
        rounded, // int, raw value rounded to the nearest integer
        flag // bool, true above 0.5
    };

    Conversion conversion = Conversion::plain;
    float KitParams::*floatMember = nullptr;
    int KitParams::*intMember = nullptr;
    bool KitParams::*flagMember = nullptr;

    static constexpr SnapshotField asIs (float KitParams::*m) { return { Conversion::plain, m, nullptr, nullptr }; }
    static constexpr SnapshotField asFraction (float KitParams::*m)
    {
        return { Conversion::fraction, m, nullptr, nullptr };
    }
    static constexpr SnapshotField truncated (int KitParams::*m)
    {
        return { Conversion::truncated, nullptr, m, nullptr };
    }
    static constexpr SnapshotField rounded (int KitParams::*m) { return { Conversion::rounded, nullptr, m, nullptr }; }
    static constexpr SnapshotField flag (bool KitParams::*m) { return { Conversion::flag, nullptr, nullptr, m }; }

    /** Writes a raw parameter value into its field; safe on the audio thread. */
    void apply (KitParams& params, float raw) const noexcept
    {
        switch (conversion)
        {
            case Conversion::plain:
                params.*floatMember = raw;
                break;
            case Conversion::fraction:
                params.*floatMember = raw / 100.0f;
                break;
            case Conversion::truncated:
                params.*intMember = (int) raw;
                break;
            case Conversion::rounded:
                params.*intMember = juce::roundToInt (raw);
                break;
            case Conversion::flag:
                params.*flagMember = raw > 0.5f;
                break;
        }
    }
};

/** The recipe that builds a parameter and its value text (see ParameterLayout). */
enum class ParameterRecipe
{
    number,
    percent,
    level,
    hertz,
    kickTune,
    reverbGate,
    choice,
    toggle
};

/** One automatable parameter, declared once: its ID (a permanent storage name shared with
    hosts, projects and preset files), host name, range, default, value text and the KitParams
    field it feeds. The parameter layout, the engine snapshot and the parameter count all come
    from the table below. */
struct ParameterSpec
{
    struct Key
    {
        const char* id;
        SnapshotField field;
    };

    struct Range
    {
        float minimum = 0.0f, maximum = 1.0f, interval = 0.0f, skew = 1.0f;
    };

    const char* id = nullptr;
    SnapshotField field;
    const char* name = nullptr;
    ParameterRecipe recipe = ParameterRecipe::number;
    Range range;
    float defaultValue = 0.0f; // plain units; a choice's index; 0 or 1 for a switch
    const char* unit = ""; // the suffix of the value text and the host's label
    int decimals = 0;
    bool plusSign = false;
    const char* topText = ""; // shown instead of the value at the top of a frequency range
    const char* const* choices = nullptr;
    int numChoices = 0;

    juce::NormalisableRange<float> normalisableRange() const
    {
        return { range.minimum, range.maximum, range.interval, range.skew };
    }
};

namespace parameter_recipes
{
    using Spec = ParameterSpec;
    using Key = ParameterSpec::Key;
    using Range = ParameterSpec::Range;

    constexpr Spec number (Key key, const char* name, Range range, float defaultValue, const char* unit, int decimals,
                           bool plusSign)
    {
        return { key.id, key.field, name, ParameterRecipe::number, range, defaultValue, unit, decimals, plusSign,
                 "",     nullptr,   0 };
    }

    constexpr Spec percent (Key key, const char* name, float defaultValue)
    {
        return { key.id,
                 key.field,
                 name,
                 ParameterRecipe::percent,
                 { 0.0f, 100.0f, 1.0f, 1.0f },
                 defaultValue,
                 "%",
                 0,
                 false,
                 "",
                 nullptr,
                 0 };
    }

    constexpr Spec level (Key key, const char* name, float defaultValue)
    {
        return {
            key.id, key.field, name, ParameterRecipe::level, { -24.0f, 6.0f, 0.1f, 1.0f }, defaultValue, "dB", 1, false,
            "",     nullptr,   0
        };
    }

    constexpr Spec hertz (Key key, const char* name, float minimum, float maximum, float defaultValue, float skew,
                          const char* topText)
    {
        return { key.id,
                 key.field,
                 name,
                 ParameterRecipe::hertz,
                 { minimum, maximum, 1.0f, skew },
                 defaultValue,
                 "Hz",
                 0,
                 false,
                 topText,
                 nullptr,
                 0 };
    }

    constexpr Spec kickTune (Key key, const char* name)
    {
        return {
            key.id, key.field, name, ParameterRecipe::kickTune, { 30.0f, 120.0f, 0.1f, 0.6f }, 50.0f, "Hz", 1, false,
            "",     nullptr,   0
        };
    }

    constexpr Spec reverbGate (Key key, const char* name)
    {
        return {
            key.id, key.field, name, ParameterRecipe::reverbGate, { 0.0f, 600.0f, 1.0f, 1.0f }, 0.0f, "ms", 0, false,
            "",     nullptr,   0
        };
    }

    template <size_t numItems>
    constexpr Spec choice (Key key, const char* name, const char* const (&items)[numItems])
    {
        return { key.id,
                 key.field,
                 name,
                 ParameterRecipe::choice,
                 { 0.0f, (float) numItems - 1.0f, 1.0f, 1.0f },
                 0.0f,
                 "",
                 0,
                 false,
                 "",
                 items,
                 (int) numItems };
    }

    constexpr Spec toggle (Key key, const char* name, bool defaultValue)
    {
        return { key.id,
                 key.field,
                 name,
                 ParameterRecipe::toggle,
                 { 0.0f, 1.0f, 1.0f, 1.0f },
                 defaultValue ? 1.0f : 0.0f,
                 "",
                 0,
                 false,
                 "",
                 nullptr,
                 0 };
    }

    inline constexpr const char* clickTypes[] = { "Noise", "Tick", "Pulse" };
    inline constexpr const char* patternNames[] = { "A", "B", "C", "D", "E", "F", "G", "H" };
    inline constexpr const char* snareTypes[] = { "909", "808", "Trance", "Rim", "Synthwave", "Tight" };
} // namespace parameter_recipes

// Binds a parameter ID to the KitParams field of the same name, so the two can never drift apart.
#define THRUMWELL_PARAMETER(identifier, conversion) \
    ParameterSpec::Key { #identifier, SnapshotField::conversion(&KitParams::identifier) }

namespace parameter_recipes
{
    // clang-format off
    /** The plug-in's parameters in host order. IDs and order are the contract with hosts,
        host projects and preset files: append, never rename or reorder. */
    inline constexpr ParameterSpec parameterTable[] = {
        kickTune (THRUMWELL_PARAMETER (kickTune, asIs), "Kick Tune"),
        number (THRUMWELL_PARAMETER (kickPitch, asIs), "Kick Pitch", { 0.0f, 72.0f, 1.0f, 1.0f }, 36.0f, "st", 0, false),
        number (THRUMWELL_PARAMETER (kickPitchTime, asIs), "Kick Pitch Time", { 5.0f, 400.0f, 1.0f, 0.5f }, 70.0f, "ms", 0, false),
        percent (THRUMWELL_PARAMETER (kickPitchCurve, asFraction), "Kick Pitch Curve", 55.0f),
        number (THRUMWELL_PARAMETER (kickAttack, asIs), "Kick Attack", { 0.0f, 30.0f, 0.1f, 0.5f }, 0.3f, "ms", 1, false),
        number (THRUMWELL_PARAMETER (kickHold, asIs), "Kick Hold", { 0.0f, 300.0f, 1.0f, 0.5f }, 40.0f, "ms", 0, false),
        number (THRUMWELL_PARAMETER (kickDecay, asIs), "Kick Decay", { 20.0f, 2500.0f, 1.0f, 0.4f }, 380.0f, "ms", 0, false),
        percent (THRUMWELL_PARAMETER (kickPunch, asFraction), "Kick Punch", 30.0f),
        percent (THRUMWELL_PARAMETER (kickSub, asFraction), "Kick Sub", 35.0f),
        number (THRUMWELL_PARAMETER (kickSubLength, asIs), "Kick Sub Length", { 50.0f, 3000.0f, 1.0f, 0.4f }, 500.0f, "ms", 0, false),
        percent (THRUMWELL_PARAMETER (kickClick, asFraction), "Kick Click", 40.0f),
        choice (THRUMWELL_PARAMETER (kickClickType, truncated), "Kick Click Type", clickTypes),
        hertz (THRUMWELL_PARAMETER (kickClickTone, asIs), "Kick Click Tone", 500.0f, 16000.0f, 4500.0f, 0.3f, ""),
        number (THRUMWELL_PARAMETER (kickClickLength, asIs), "Kick Click Length", { 1.0f, 40.0f, 0.5f, 1.0f }, 6.0f, "ms", 1, false),
        percent (THRUMWELL_PARAMETER (kickDrive, asFraction), "Kick Drive", 25.0f),
        hertz (THRUMWELL_PARAMETER (kickTone, asIs), "Kick Tone", 200.0f, 20000.0f, 20000.0f, 0.3f, "Open"),
        level (THRUMWELL_PARAMETER (kickLevel, asIs), "Kick Level", 0.0f),
        percent (THRUMWELL_PARAMETER (kickSpace, asFraction), "Kick Space", 0.0f),
        percent (THRUMWELL_PARAMETER (kickLiving, asFraction), "Kick Living", 0.0f),
        toggle (THRUMWELL_PARAMETER (kickLivPitch, flag), "Kick Living: Pitch", true),
        toggle (THRUMWELL_PARAMETER (kickLivEnv, flag), "Kick Living: Envelope", true),
        toggle (THRUMWELL_PARAMETER (kickLivClick, flag), "Kick Living: Click", true),
        choice (THRUMWELL_PARAMETER (snareType, truncated), "Snare Type", snareTypes),
        number (THRUMWELL_PARAMETER (snareTune, asIs), "Snare Tune", { -12.0f, 12.0f, 0.1f, 1.0f }, 0.0f, "st", 1, true),
        percent (THRUMWELL_PARAMETER (snareSnap, asFraction), "Snare Snap", 50.0f),
        number (THRUMWELL_PARAMETER (snareTone, asFraction), "Snare Tone", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, "%", 0, true),
        number (THRUMWELL_PARAMETER (snareBody, asIs), "Snare Body", { 20.0f, 800.0f, 1.0f, 0.5f }, 150.0f, "ms", 0, false),
        number (THRUMWELL_PARAMETER (snareDecay, asIs), "Snare Decay", { 40.0f, 1500.0f, 1.0f, 0.5f }, 220.0f, "ms", 0, false),
        percent (THRUMWELL_PARAMETER (snareWidth, asFraction), "Snare Width", 40.0f),
        level (THRUMWELL_PARAMETER (snareLevel, asIs), "Snare Level", -2.0f),
        percent (THRUMWELL_PARAMETER (snareSpace, asFraction), "Snare Space", 15.0f),
        percent (THRUMWELL_PARAMETER (snareLiving, asFraction), "Snare Living", 10.0f),
        toggle (THRUMWELL_PARAMETER (snareLivPitch, flag), "Snare Living: Pitch", true),
        toggle (THRUMWELL_PARAMETER (snareLivTone, flag), "Snare Living: Tone", true),
        toggle (THRUMWELL_PARAMETER (snareLivEnv, flag), "Snare Living: Envelope", true),
        number (THRUMWELL_PARAMETER (clapBursts, rounded), "Clap Bursts", { 2.0f, 6.0f, 1.0f, 1.0f }, 4.0f, "", 0, false),
        number (THRUMWELL_PARAMETER (clapSpread, asIs), "Clap Spread", { 4.0f, 25.0f, 0.5f, 1.0f }, 10.0f, "ms", 1, false),
        hertz (THRUMWELL_PARAMETER (clapTone, asIs), "Clap Tone", 500.0f, 4000.0f, 1200.0f, 0.5f, ""),
        percent (THRUMWELL_PARAMETER (clapReso, asFraction), "Clap Reso", 35.0f),
        number (THRUMWELL_PARAMETER (clapDecay, asIs), "Clap Decay", { 50.0f, 1500.0f, 1.0f, 0.5f }, 280.0f, "ms", 0, false),
        percent (THRUMWELL_PARAMETER (clapWidth, asFraction), "Clap Width", 60.0f),
        level (THRUMWELL_PARAMETER (clapLevel, asIs), "Clap Level", -2.0f),
        percent (THRUMWELL_PARAMETER (clapSpace, asFraction), "Clap Space", 20.0f),
        percent (THRUMWELL_PARAMETER (clapLiving, asFraction), "Clap Living", 15.0f),
        toggle (THRUMWELL_PARAMETER (clapLivTiming, flag), "Clap Living: Timing", true),
        toggle (THRUMWELL_PARAMETER (clapLivTone, flag), "Clap Living: Tone", true),
        toggle (THRUMWELL_PARAMETER (clapLivReso, flag), "Clap Living: Resonance", true),
        toggle (THRUMWELL_PARAMETER (clapLivEnv, flag), "Clap Living: Envelope", true),
        percent (THRUMWELL_PARAMETER (hatMetal, asFraction), "Hat Metal", 60.0f),
        number (THRUMWELL_PARAMETER (hatPitch, asIs), "Hat Pitch", { -12.0f, 12.0f, 0.1f, 1.0f }, 0.0f, "st", 1, true),
        percent (THRUMWELL_PARAMETER (hatFizz, asFraction), "Hat Fizz", 20.0f),
        hertz (THRUMWELL_PARAMETER (hatCutoff, asIs), "Hat Cutoff", 1000.0f, 16000.0f, 7000.0f, 0.4f, ""),
        percent (THRUMWELL_PARAMETER (hatReso, asFraction), "Hat Reso", 20.0f),
        hertz (THRUMWELL_PARAMETER (hatTone, asIs), "Hat Tone", 2000.0f, 20000.0f, 16000.0f, 0.5f, "Open"),
        number (THRUMWELL_PARAMETER (hatAttackTone, asFraction), "Hat Attack Tone", { -100.0f, 100.0f, 1.0f, 1.0f }, 20.0f, "%", 0, true),
        number (THRUMWELL_PARAMETER (hatAttack, asIs), "Hat Attack", { 0.0f, 20.0f, 0.1f, 0.5f }, 0.3f, "ms", 1, false),
        number (THRUMWELL_PARAMETER (hatClosedDecay, asIs), "Hat Closed Decay", { 10.0f, 400.0f, 1.0f, 0.5f }, 60.0f, "ms", 0, false),
        number (THRUMWELL_PARAMETER (hatOpenDecay, asIs), "Hat Open Decay", { 80.0f, 2000.0f, 1.0f, 0.5f }, 450.0f, "ms", 0, false),
        toggle (THRUMWELL_PARAMETER (hatChoke, flag), "Hat Choke", true),
        percent (THRUMWELL_PARAMETER (hatWidth, asFraction), "Hat Width", 40.0f),
        level (THRUMWELL_PARAMETER (hatClosedLevel, asIs), "Closed Hat Level", -4.0f),
        level (THRUMWELL_PARAMETER (hatOpenLevel, asIs), "Open Hat Level", -5.0f),
        percent (THRUMWELL_PARAMETER (hatSpace, asFraction), "Hat Space", 10.0f),
        percent (THRUMWELL_PARAMETER (hatLiving, asFraction), "Closed Hat Living", 25.0f),
        toggle (THRUMWELL_PARAMETER (hatLivFilter, flag), "Closed Hat Living: Cutoff", true),
        toggle (THRUMWELL_PARAMETER (hatLivReso, flag), "Closed Hat Living: Resonance", true),
        toggle (THRUMWELL_PARAMETER (hatLivPitch, flag), "Closed Hat Living: Pitch", true),
        toggle (THRUMWELL_PARAMETER (hatLivEnv, flag), "Closed Hat Living: Envelope", true),
        percent (THRUMWELL_PARAMETER (reverbSize, asFraction), "Reverb Size", 50.0f),
        reverbGate (THRUMWELL_PARAMETER (reverbGate, asIs), "Reverb Gate"),
        percent (THRUMWELL_PARAMETER (reverbReturn, asFraction), "Reverb Return", 60.0f),
        percent (THRUMWELL_PARAMETER (velocity, asFraction), "Velocity", 70.0f),
        level (THRUMWELL_PARAMETER (output, asIs), "Output", 0.0f),
        toggle (THRUMWELL_PARAMETER (kickMute, flag), "Kick Mute", false),
        toggle (THRUMWELL_PARAMETER (snareMute, flag), "Snare Mute", false),
        toggle (THRUMWELL_PARAMETER (clapMute, flag), "Clap Mute", false),
        toggle (THRUMWELL_PARAMETER (closedHatMute, flag), "Closed Hat Mute", false),
        toggle (THRUMWELL_PARAMETER (openHatMute, flag), "Open Hat Mute", false),
        toggle (THRUMWELL_PARAMETER (kickOwnOut, flag), "Kick Own Output", false),
        toggle (THRUMWELL_PARAMETER (snareOwnOut, flag), "Snare Own Output", false),
        toggle (THRUMWELL_PARAMETER (clapOwnOut, flag), "Clap Own Output", false),
        toggle (THRUMWELL_PARAMETER (closedHatOwnOut, flag), "Closed Hat Own Output", false),
        toggle (THRUMWELL_PARAMETER (openHatOwnOut, flag), "Open Hat Own Output", false),
        toggle (THRUMWELL_PARAMETER (reverbOwnOut, flag), "Reverb Own Output", false),
        percent (THRUMWELL_PARAMETER (openHatLiving, asFraction), "Open Hat Living", 25.0f),
        toggle (THRUMWELL_PARAMETER (openHatLivFilter, flag), "Open Hat Living: Cutoff", true),
        toggle (THRUMWELL_PARAMETER (openHatLivReso, flag), "Open Hat Living: Resonance", true),
        toggle (THRUMWELL_PARAMETER (openHatLivPitch, flag), "Open Hat Living: Pitch", true),
        toggle (THRUMWELL_PARAMETER (openHatLivEnv, flag), "Open Hat Living: Envelope", true),
    };
    // clang-format on

    /** Parameters that play the kit rather than describe it, appended to the layout after the
        kit's own: host-automatable and saved with the project, but feeding no KitParams field
        and never stored in presets or kit slots. Append only; "morph" keeps its place. */
    inline constexpr ParameterSpec performanceTable[] = {
        number ({ "morph", {} }, "Morph", { 0.0f, 100.0f, 0.1f, 1.0f }, 0.0f, "%", 1, false),
        choice ({ "pattern", {} }, "Pattern", patternNames),
        toggle ({ "sequencer", {} }, "Sequencer", false),
    };
} // namespace parameter_recipes

#undef THRUMWELL_PARAMETER

using parameter_recipes::parameterTable;
using parameter_recipes::performanceTable;

/** The number of kit parameters (the sound, its switches and the routing), counted from the
    table; presets, slots and the engine snapshot hold exactly these. */
inline constexpr int numParameters = (int) std::size (parameterTable);

/** Every parameter a host sees: the kit's, then the performance ones. */
inline constexpr int numHostParameters = numParameters + (int) std::size (performanceTable);

/** The ID of the Morph parameter (0..100 %, from kit slot A to slot B). */
inline constexpr const char* morphParameterID = "morph";

/** The ID of the pattern the sequencer plays (a choice, A to H). */
inline constexpr const char* patternParameterID = "pattern";

/** The ID of the sequencer's play mode: a switch, off by default, on to play with the host. */
inline constexpr const char* sequencerParameterID = "sequencer";

/** The table entry of a parameter ID, or null. */
inline const ParameterSpec* findParameterSpec (const juce::String& id) noexcept
{
    for (const auto& spec : parameterTable)
        if (id == spec.id)
            return &spec;

    return nullptr;
}
