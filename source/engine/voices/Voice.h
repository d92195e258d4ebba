#pragma once

#include "engine/voices/ClapVoice.h"
#include "engine/voices/HatVoice.h"
#include "engine/voices/KickVoice.h"
#include "engine/voices/SnareVoice.h"

/** One fixed-size voice record. The common part is used the same way by every sound; the
    per-sound parts hold that sound's oscillators, envelopes and filters. A voice that is
    (re)started is first reset to a default-constructed record. */
struct Voice
{
    int sound = -1;
    bool active = false;
    int age = 0; // samples rendered since the hit started
    float level = 0.0f; // output gain of the hit (level rule times velocity factor)
    float send = 0.0f; // reverb send
    float width = 0.0f; // stereo width
    float fadeGain = 1.0f; // choke or stop fade
    float fadeStep = 1.0f; // per-sample multiplier of fadeGain

    KickState kick;
    SnareState snare;
    ClapState clap;
    HatState hat;
};
