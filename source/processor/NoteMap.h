#pragma once

#include "kit/KitDefinition.h"

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <atomic>
#include <optional>

/** Which pad each MIDI note plays, Keys mode and note learn.

    Threads: the audio thread calls only resolve(), learn(), entry() and the getters; every other
    operation runs on the message thread. All state is held in sequentially consistent atomics
    (stores by exchange, the version by fetch-add) and no lock is ever taken, so a block that
    runs while the message thread rebuilds the map may see it half rebuilt for that block.

    Entry packing: bits 0..7 pad index + 1 (0 = not mapped), bits 8..15 variant, bits 16..23
    semitone offset + 128 (its 8-bit two's complement with the top bit inverted).
*/
class NoteMap
{
public:
    static constexpr int numNotes = 128;

    struct Entry
    {
        int pad = -1;
        int variant = 0;
        int semitones = 0;
    };

    static constexpr juce::uint32 pack (int pad, int variant, int semitones) noexcept
    {
        if (pad < 0)
            return 0;

        return (juce::uint32) (pad + 1) | ((juce::uint32) (variant & 0xFF) << 8)
               | (((juce::uint32) (semitones & 0xFF) ^ 0x80u) << 16);
    }

    static constexpr Entry unpack (juce::uint32 entry) noexcept
    {
        return { (int) (entry & 0xFF) - 1, (int) ((entry >> 8) & 0xFF), (int) ((entry >> 16) & 0xFF) - 128 };
    }

    static constexpr bool isMapped (juce::uint32 entry) noexcept { return (entry & 0xFF) != 0; }

    /** A map for a kit of numPads pads, holding the kit's default notes. */
    NoteMap (int numPads, std::vector<NoteAssignment> defaultNotes);

    //==============================================================================
    // Audio thread (and any reader)

    /** What a note plays: the Keys range first, then the map; empty for no pad. */
    std::optional<Entry> resolve (int note) const noexcept;

    /** While learning, assigns the note to the learn target (variant 0, offset 0). */
    void learn (int note) noexcept;

    /** The raw packed entry of a note (0 for notes outside 0..127). */
    juce::uint32 entry (int note) const noexcept;

    int getLearnTarget() const noexcept { return learnTarget.load(); }
    int getNotesVersion() const noexcept { return notesVersion.load(); }
    int getKeysPad() const noexcept { return keysPad.load(); }
    int getKeysLow() const noexcept { return keysLow.load(); }
    int getKeysHigh() const noexcept { return keysHigh.load(); }
    int getKeysRoot() const noexcept { return keysRoot.load(); }

    //==============================================================================
    // Message thread

    /** The notes a pad answers to, ascending. */
    juce::Array<int> notesFor (int pad) const;
    void clear (int pad);
    /** The kit's default notes, Keys off over 60..84 with root 60; learning is left alone. */
    void resetToDefaults();

    /** A pad index, or -1 to stop learning; anything else stops learning too. */
    void setLearnTarget (int pad) noexcept;
    /** A pad index, or -1 for Keys off; clamped to that range. */
    void setKeysPad (int value);
    /** Notes, clamped to 0..127. */
    void setKeysLow (int value);
    void setKeysHigh (int value);
    void setKeysRoot (int value);

    /** The NOTES tree: the Keys settings, then one NOTE per mapped note in ascending order. */
    juce::ValueTree toTree() const;
    /** Replaces the map and Keys settings from a NOTES tree (values clamped, bad notes skipped);
        a tree of another type changes nothing. */
    void loadTree (const juce::ValueTree& tree);

private:
    int clampPad (int value) const noexcept { return juce::jlimit (-1, numPads - 1, value); }
    static int clampNote (int value) noexcept { return juce::jlimit (0, numNotes - 1, value); }
    void bumpVersion() noexcept { notesVersion.fetch_add (1); }

    const int numPads;
    const std::vector<NoteAssignment> defaults;

    std::array<std::atomic<juce::uint32>, numNotes> entries {};
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> notesVersion { 0 };
    std::atomic<int> keysPad { -1 };
    std::atomic<int> keysLow { 60 };
    std::atomic<int> keysHigh { 84 };
    std::atomic<int> keysRoot { 60 };

    JUCE_DECLARE_NON_COPYABLE (NoteMap)
};
