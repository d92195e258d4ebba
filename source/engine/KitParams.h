#pragma once

#include <type_traits>

/** A trivially copyable snapshot of every parameter the engine reads, named after the parameter
    IDs. Percent parameters are stored as fractions (0..1), switches as bools (raw value > 0.5);
    times are in ms, pitches in semitones, frequencies in Hz and levels in dB.

    The in-class values are the parameters' defaults, so that an engine or a test has a valid
    snapshot without the kit; the parameter table is the source of truth, and a test checks
    that a snapshot of a fresh parameter tree equals a default-constructed KitParams. */
struct KitParams
{
    // Kick
    float kickTune = 50.0f, kickPitch = 36.0f, kickPitchTime = 70.0f, kickPitchCurve = 0.55f;
    float kickAttack = 0.3f, kickHold = 40.0f, kickDecay = 380.0f, kickPunch = 0.3f;
    float kickSub = 0.35f, kickSubLength = 500.0f, kickClick = 0.4f, kickClickTone = 4500.0f;
    float kickClickLength = 6.0f;
    int kickClickType = 0;
    float kickDrive = 0.25f, kickTone = 20000.0f, kickLevel = 0.0f, kickSpace = 0.0f, kickLiving = 0.0f;
    bool kickLivPitch = true, kickLivEnv = true, kickLivClick = true;

    // Snare
    int snareType = 0;
    float snareTune = 0.0f, snareSnap = 0.5f, snareTone = 0.0f, snareBody = 150.0f, snareDecay = 220.0f;
    float snareWidth = 0.4f, snareLevel = -2.0f, snareSpace = 0.15f, snareLiving = 0.1f;
    bool snareLivPitch = true, snareLivTone = true, snareLivEnv = true;

    // Clap
    int clapBursts = 4;
    float clapSpread = 10.0f, clapTone = 1200.0f, clapReso = 0.35f, clapDecay = 280.0f;
    float clapWidth = 0.6f, clapLevel = -2.0f, clapSpace = 0.2f, clapLiving = 0.15f;
    bool clapLivTiming = true, clapLivTone = true, clapLivReso = true, clapLivEnv = true;

    // Hats
    float hatMetal = 0.6f, hatPitch = 0.0f, hatFizz = 0.2f, hatCutoff = 7000.0f, hatReso = 0.2f;
    float hatTone = 16000.0f, hatAttackTone = 0.2f, hatAttack = 0.3f, hatClosedDecay = 60.0f;
    float hatOpenDecay = 450.0f;
    bool hatChoke = true;
    float hatWidth = 0.4f, hatClosedLevel = -4.0f, hatOpenLevel = -5.0f, hatSpace = 0.1f, hatLiving = 0.25f;
    bool hatLivFilter = true, hatLivReso = true, hatLivPitch = true, hatLivEnv = true;
    float openHatLiving = 0.25f;
    bool openHatLivFilter = true, openHatLivReso = true, openHatLivPitch = true, openHatLivEnv = true;

    // Shared reverb and master
    float reverbSize = 0.5f, reverbGate = 0.0f, reverbReturn = 0.6f, velocity = 0.7f, output = 0.0f;

    // Routing (carried along; muting and routing are the processor's work)
    bool kickMute = false, snareMute = false, clapMute = false, closedHatMute = false, openHatMute = false;
    bool kickOwnOut = false, snareOwnOut = false, clapOwnOut = false, closedHatOwnOut = false, openHatOwnOut = false,
         reverbOwnOut = false;
};

static_assert (std::is_trivially_copyable_v<KitParams>);
