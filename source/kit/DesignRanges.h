#pragma once

#include "kit/ParameterTable.h"

/** Which sounds a kit parameter belongs to, for Randomise: a bit per sound (the sound index),
    plus one for the shared reverb, which only a whole-kit randomise moves. */
namespace design_sounds
{
    inline constexpr unsigned kick = 1u << 0, snare = 1u << 1, clap = 1u << 2, closedHat = 1u << 3, openHat = 1u << 4,
                              hats = closedHat | openHat, reverb = 1u << 5, kit = kick | snare | clap | hats | reverb;
} // namespace design_sounds

/** How Randomise may move one kit parameter: within a musical range (in the parameter's own
    units) where the sound stays what it is (a kick's tune where it is still a kick), or not
    at all. Choices have no range: they change only at a large amount. */
struct DesignRange
{
    enum class Move
    {
        never, // mutes, own outputs, Living targets, the choke, velocity and the output level
        within, // continuous: within low..high
        choice // a choice: another of its items
    };

    const char* id = nullptr;
    unsigned sounds = 0;
    Move move = Move::never;
    float low = 0.0f, high = 0.0f;
};

namespace design_ranges
{
    using Move = DesignRange::Move;
    namespace s = design_sounds;

    constexpr DesignRange within (const char* id, unsigned sounds, float low, float high)
    {
        return { id, sounds, Move::within, low, high };
    }

    constexpr DesignRange choice (const char* id, unsigned sounds) { return { id, sounds, Move::choice, 0.0f, 0.0f }; }
    constexpr DesignRange never (const char* id, unsigned sounds) { return { id, sounds, Move::never, 0.0f, 0.0f }; }

    // clang-format off
    /** One row per row of parameterTable, in the same order (a test holds them together). */
    inline constexpr DesignRange designRanges[] = {
        within ("kickTune", s::kick, 38.0f, 75.0f),
        within ("kickPitch", s::kick, 12.0f, 48.0f),
        within ("kickPitchTime", s::kick, 20.0f, 200.0f),
        within ("kickPitchCurve", s::kick, 20.0f, 90.0f),
        within ("kickAttack", s::kick, 0.0f, 3.0f),
        within ("kickHold", s::kick, 0.0f, 150.0f),
        within ("kickDecay", s::kick, 150.0f, 1200.0f),
        within ("kickPunch", s::kick, 0.0f, 80.0f),
        within ("kickSub", s::kick, 0.0f, 80.0f),
        within ("kickSubLength", s::kick, 200.0f, 1500.0f),
        within ("kickClick", s::kick, 0.0f, 80.0f),
        choice ("kickClickType", s::kick),
        within ("kickClickTone", s::kick, 1500.0f, 9000.0f),
        within ("kickClickLength", s::kick, 2.0f, 15.0f),
        within ("kickDrive", s::kick, 0.0f, 70.0f),
        within ("kickTone", s::kick, 2000.0f, 20000.0f),
        within ("kickLevel", s::kick, -6.0f, 0.0f),
        within ("kickSpace", s::kick, 0.0f, 30.0f),
        within ("kickLiving", s::kick, 0.0f, 40.0f),
        never ("kickLivPitch", s::kick),
        never ("kickLivEnv", s::kick),
        never ("kickLivClick", s::kick),
        choice ("snareType", s::snare),
        within ("snareTune", s::snare, -5.0f, 5.0f),
        within ("snareSnap", s::snare, 20.0f, 90.0f),
        within ("snareTone", s::snare, -60.0f, 60.0f),
        within ("snareBody", s::snare, 60.0f, 300.0f),
        within ("snareDecay", s::snare, 100.0f, 600.0f),
        within ("snareWidth", s::snare, 0.0f, 80.0f),
        within ("snareLevel", s::snare, -6.0f, 0.0f),
        within ("snareSpace", s::snare, 0.0f, 50.0f),
        within ("snareLiving", s::snare, 0.0f, 40.0f),
        never ("snareLivPitch", s::snare),
        never ("snareLivTone", s::snare),
        never ("snareLivEnv", s::snare),
        within ("clapBursts", s::clap, 3.0f, 5.0f),
        within ("clapSpread", s::clap, 6.0f, 16.0f),
        within ("clapTone", s::clap, 800.0f, 2500.0f),
        within ("clapReso", s::clap, 0.0f, 80.0f),
        within ("clapDecay", s::clap, 150.0f, 700.0f),
        within ("clapWidth", s::clap, 20.0f, 100.0f),
        within ("clapLevel", s::clap, -6.0f, 0.0f),
        within ("clapSpace", s::clap, 0.0f, 60.0f),
        within ("clapLiving", s::clap, 0.0f, 50.0f),
        never ("clapLivTiming", s::clap),
        never ("clapLivTone", s::clap),
        never ("clapLivReso", s::clap),
        never ("clapLivEnv", s::clap),
        within ("hatMetal", s::hats, 20.0f, 100.0f),
        within ("hatPitch", s::hats, -6.0f, 6.0f),
        within ("hatFizz", s::hats, 0.0f, 60.0f),
        within ("hatCutoff", s::hats, 4000.0f, 12000.0f),
        within ("hatReso", s::hats, 0.0f, 60.0f),
        within ("hatTone", s::hats, 6000.0f, 20000.0f),
        within ("hatAttackTone", s::hats, -50.0f, 60.0f),
        within ("hatAttack", s::hats, 0.0f, 2.0f),
        within ("hatClosedDecay", s::closedHat, 20.0f, 150.0f),
        within ("hatOpenDecay", s::openHat, 200.0f, 1200.0f),
        never ("hatChoke", s::hats),
        within ("hatWidth", s::hats, 0.0f, 80.0f),
        within ("hatClosedLevel", s::closedHat, -8.0f, 0.0f),
        within ("hatOpenLevel", s::openHat, -8.0f, 0.0f),
        within ("hatSpace", s::hats, 0.0f, 40.0f),
        within ("hatLiving", s::closedHat, 0.0f, 50.0f),
        never ("hatLivFilter", s::closedHat),
        never ("hatLivReso", s::closedHat),
        never ("hatLivPitch", s::closedHat),
        never ("hatLivEnv", s::closedHat),
        within ("reverbSize", s::reverb, 20.0f, 80.0f),
        within ("reverbGate", s::reverb, 0.0f, 250.0f),
        within ("reverbReturn", s::reverb, 30.0f, 80.0f),
        never ("velocity", s::kit),
        never ("output", s::kit),
        never ("kickMute", s::kick),
        never ("snareMute", s::snare),
        never ("clapMute", s::clap),
        never ("closedHatMute", s::closedHat),
        never ("openHatMute", s::openHat),
        never ("kickOwnOut", s::kick),
        never ("snareOwnOut", s::snare),
        never ("clapOwnOut", s::clap),
        never ("closedHatOwnOut", s::closedHat),
        never ("openHatOwnOut", s::openHat),
        never ("reverbOwnOut", s::reverb),
        within ("openHatLiving", s::openHat, 0.0f, 50.0f),
        never ("openHatLivFilter", s::openHat),
        never ("openHatLivReso", s::openHat),
        never ("openHatLivPitch", s::openHat),
        never ("openHatLivEnv", s::openHat),
    };
    // clang-format on

    static_assert (std::size (designRanges) == std::size (parameterTable), "one range per kit parameter");

    /** What a randomise can be aimed at, by the name the render tool takes. */
    struct Target
    {
        const char* id;
        const char* name;
        unsigned sounds;
    };

    inline constexpr Target targets[] = {
        { "kick", "Kick", s::kick },
        { "snare", "Snare", s::snare },
        { "clap", "Clap", s::clap },
        { "closedhat", "Closed Hat", s::closedHat },
        { "openhat", "Open Hat", s::openHat },
        { "hats", "Hats", s::hats },
        { "kit", "Kit", s::kit },
    };
} // namespace design_ranges

using design_ranges::designRanges;
