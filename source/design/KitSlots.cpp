#include "design/KitSlots.h"

const juce::Identifier KitSlots::treeType { "KITSLOTS" };

namespace
{
    const juce::Identifier selectedProperty { "selected" }, slotType { "SLOT" }, nameProperty { "name" };

    const char* slotName (int slot) { return slot == KitSlots::slotB ? "B" : "A"; }
} // namespace

KitSlots::KitSlots (juce::AudioProcessorValueTreeState& s)
    : state (s)
{
    current.aside = kit_values::defaults();
    publish();
}

void KitSlots::select (int slot)
{
    if (slot != slotA && slot != slotB)
        return;

    if (slot == current.selected)
        return;

    const auto live = kit_values::read (state);
    const auto incoming = current.secondKitUsed ? current.aside : live;

    current.aside = live;
    current.selected = slot;
    current.secondKitUsed = true;
    kit_values::write (state, incoming);
    publish();
}

void KitSlots::copyAToB()
{
    if (current.selected == slotA)
        current.aside = kit_values::read (state);
    else
        kit_values::write (state, current.aside);

    current.secondKitUsed = true;
    publish();
}

KitValues KitSlots::kit (int slot) const
{
    if (slot == current.selected || ! current.secondKitUsed)
        return kit_values::read (state);

    return current.aside;
}

KitParams KitSlots::playedKit (float t) const { return blender.blend (kit (slotA), kit (slotB), t); }

void KitSlots::setState (const State& newState)
{
    current = newState;
    current.selected = newState.selected == slotB ? slotB : slotA;
    publish();
}

juce::ValueTree KitSlots::toTree() const
{
    if (! current.secondKitUsed)
        return {};

    juce::ValueTree tree (treeType);
    tree.setProperty (selectedProperty, slotName (current.selected), nullptr);

    auto aside = kit_values::toTree (current.aside, slotType);
    aside.setProperty (nameProperty, slotName (1 - current.selected), nullptr);
    tree.appendChild (aside, nullptr);
    return tree;
}

void KitSlots::restore (const juce::ValueTree& tree)
{
    State restored;
    restored.aside = kit_values::defaults();

    if (tree.isValid() && tree.hasType (treeType))
    {
        restored.selected = tree.getProperty (selectedProperty).toString() == "B" ? slotB : slotA;

        const auto aside = tree.getChildWithName (slotType);
        restored.secondKitUsed = true;
        restored.aside = aside.isValid() ? kit_values::fromTree (aside) : kit_values::read (state);
    }

    current = restored;
    publish();
}

void KitSlots::publish() { published.store ({ current.aside, current.selected, current.secondKitUsed }); }
