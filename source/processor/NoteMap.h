#pragma once

#include <juce_core/juce_core.h>

/** The packed form of one note-map entry:
    bits 0..7 pad index + 1 (0 = not mapped), bits 8..15 variant, bits 16..23 semitone offset
    + 128 (its 8-bit two's complement with the top bit inverted). */
namespace NoteMap
{
    struct Entry
    {
        int pad = -1;
        int variant = 0;
        int semitones = 0;
    };

    constexpr juce::uint32 pack (int pad, int variant, int semitones) noexcept
    {
        if (pad < 0)
            return 0;

        return (juce::uint32) (pad + 1) | ((juce::uint32) (variant & 0xFF) << 8)
               | (((juce::uint32) (semitones & 0xFF) ^ 0x80u) << 16);
    }

    constexpr Entry unpack (juce::uint32 entry) noexcept
    {
        return { (int) (entry & 0xFF) - 1, (int) ((entry >> 8) & 0xFF), (int) ((entry >> 16) & 0xFF) - 128 };
    }

    constexpr bool isMapped (juce::uint32 entry) noexcept { return (entry & 0xFF) != 0; }
} // namespace NoteMap
