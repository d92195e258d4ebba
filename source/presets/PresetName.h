#pragma once

#include <juce_core/juce_core.h>

/** The rules for a preset name (the preset manager's currentName, saved in every state and
    preset). Names come from typing, from file names and from host projects, and every one of
    them is written into XML again, so a name is bounded in length and holds no character that
    XML 1.0 can't carry (control characters, lone surrogates, U+FFFE and U+FFFF). */
namespace PresetName
{
    /** Longest name, in characters; a folder path plus a name fits easily. */
    constexpr int maxLength = 256;

    /** True for a name of 1..maxLength characters, none of them refused. */
    bool isAcceptable (const juce::String& name);

    /** A name from outside (a host's state) made acceptable: refused characters removed, cut to
        maxLength characters; "Init" when nothing is left. */
    juce::String fromOutside (const juce::String& name);
} // namespace PresetName
