#pragma once

#include "design/KitBlend.h"
#include "design/Seqlock.h"

/** The two kit slots, "A" and "B", of A/B compare and Morph.

    The host's kit parameters always hold the selected slot; the other one is kept here, aside.
    Slot B starts out unused: the first time it is selected it becomes a copy of A. Switching
    and copying write the kit parameters through the host, like a preset load. Message thread
    only; the aside kit reaches the audio thread through exchange(). */
class KitSlots
{
public:
    enum Slot
    {
        slotA = 0,
        slotB = 1
    };

    /** What the audio thread needs: the kit set aside and which slot the parameters hold. */
    struct Published
    {
        KitValues aside;
        int selected = slotA;
        bool secondKitUsed = false;
    };

    /** Everything the slots are, for an undo record. */
    struct State
    {
        KitValues aside;
        int selected = slotA;
        bool secondKitUsed = false;

        bool operator== (const State& other) const noexcept
        {
            return selected == other.selected && secondKitUsed == other.secondKitUsed
                   && (! secondKitUsed || aside == other.aside);
        }
    };

    explicit KitSlots (juce::AudioProcessorValueTreeState& state);

    int selected() const noexcept { return current.selected; }
    bool secondKitUsed() const noexcept { return current.secondKitUsed; }

    /** Puts a slot's kit into the parameters and sets the other aside; nothing for the
        selected slot. */
    void select (int slot);

    /** Copies A into B: the aside kit when A is selected, else the parameters. */
    void copyAToB();

    /** A slot's kit: the parameters for the selected one. */
    KitValues kit (int slot) const;

    /** The kit the audio plays at Morph t (0..1). */
    KitParams playedKit (float t) const;

    State getState() const { return current; }

    /** Takes a state back (undo, redo); the kit parameters are the caller's. */
    void setState (const State& newState);

    /** The added element of the plug-in state: the selected slot and the aside kit. An invalid
        tree while B was never used, so such a state is the one older builds write. */
    juce::ValueTree toTree() const;

    /** Restores from the element toTree wrote; an invalid tree means A only, B unused. */
    void restore (const juce::ValueTree& tree);

    const Seqlock<Published>& exchange() const noexcept { return published; }

    static const juce::Identifier treeType;

private:
    juce::AudioProcessorValueTreeState& state;
    KitBlend blender;
    State current;
    Seqlock<Published> published;

    void publish();
};
