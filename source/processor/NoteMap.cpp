#include "processor/NoteMap.h"

namespace
{
    const juce::Identifier notesType { "NOTES" };
    const juce::Identifier noteType { "NOTE" };
    const juce::Identifier keysPadId { "keysPad" }, keysLowId { "keysLow" }, keysHighId { "keysHigh" },
        keysRootId { "keysRoot" };
    const juce::Identifier noteId { "note" }, padId { "pad" }, variantId { "variant" }, semitonesId { "semitones" };
} // namespace

NoteMap::NoteMap (int numberOfPads, std::vector<NoteAssignment> defaultNotes)
    : numPads (numberOfPads),
      defaults (std::move (defaultNotes))
{
    for (auto& e : entries)
        e.store (0);

    resetToDefaults();
}

//==============================================================================
juce::uint32 NoteMap::entry (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, numNotes) ? entries[(size_t) note].load() : 0u;
}

std::optional<NoteMap::Entry> NoteMap::resolve (int note) const noexcept
{
    const auto pad = keysPad.load();
    if (pad >= 0 && pad < numPads)
    {
        const auto low = keysLow.load(), high = keysHigh.load();
        if (note >= juce::jmin (low, high) && note <= juce::jmax (low, high))
            return Entry { pad, 0, note - keysRoot.load() };
    }

    const auto packed = entry (note);
    if (! isMapped (packed))
        return std::nullopt;

    return unpack (packed);
}

void NoteMap::learn (int note) noexcept
{
    const auto target = learnTarget.load();
    if (target >= 0 && target < numPads && juce::isPositiveAndBelow (note, numNotes))
    {
        entries[(size_t) note].exchange (pack (target, 0, 0));
        bumpVersion();
    }
}

//==============================================================================
juce::Array<int> NoteMap::notesFor (int pad) const
{
    juce::Array<int> notes;

    if (pad < 0)
        return notes;

    for (int note = 0; note < numNotes; ++note)
        if (unpack (entries[(size_t) note].load()).pad == pad)
            notes.add (note);

    return notes;
}

void NoteMap::clear (int pad)
{
    if (pad >= 0)
        for (auto& e : entries)
            if (unpack (e.load()).pad == pad)
                e.exchange (0);

    bumpVersion();
}

void NoteMap::resetToDefaults()
{
    for (auto& e : entries)
        e.exchange (0);

    for (const auto& assignment : defaults)
        if (juce::isPositiveAndBelow (assignment.note, numNotes))
            entries[(size_t) assignment.note].exchange (
                pack (assignment.pad, assignment.variant, assignment.semitones));

    keysPad.exchange (-1);
    keysLow.exchange (60);
    keysHigh.exchange (84);
    keysRoot.exchange (60);
    bumpVersion();
}

void NoteMap::setLearnTarget (int pad) noexcept { learnTarget.exchange (pad >= 0 && pad < numPads ? pad : -1); }

void NoteMap::setKeysPad (int value)
{
    keysPad.exchange (clampPad (value));
    bumpVersion();
}

void NoteMap::setKeysLow (int value)
{
    keysLow.exchange (clampNote (value));
    bumpVersion();
}

void NoteMap::setKeysHigh (int value)
{
    keysHigh.exchange (clampNote (value));
    bumpVersion();
}

void NoteMap::setKeysRoot (int value)
{
    keysRoot.exchange (clampNote (value));
    bumpVersion();
}

//==============================================================================
juce::ValueTree NoteMap::toTree() const
{
    juce::ValueTree tree (notesType);
    tree.setProperty (keysPadId, keysPad.load(), nullptr);
    tree.setProperty (keysLowId, keysLow.load(), nullptr);
    tree.setProperty (keysHighId, keysHigh.load(), nullptr);
    tree.setProperty (keysRootId, keysRoot.load(), nullptr);

    for (int note = 0; note < numNotes; ++note)
    {
        const auto packed = entries[(size_t) note].load();
        if (! isMapped (packed))
            continue;

        const auto unpacked = unpack (packed);
        juce::ValueTree child (noteType);
        child.setProperty (noteId, note, nullptr);
        child.setProperty (padId, unpacked.pad, nullptr);
        child.setProperty (variantId, unpacked.variant, nullptr);
        child.setProperty (semitonesId, unpacked.semitones, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void NoteMap::loadTree (const juce::ValueTree& tree)
{
    if (! tree.hasType (notesType))
        return;

    for (auto& e : entries)
        e.exchange (0);

    for (const auto& child : tree)
    {
        if (! child.hasType (noteType))
            continue;

        const int note = child.getProperty (noteId, -1);
        const int pad = child.getProperty (padId, -1);
        if (! juce::isPositiveAndBelow (note, numNotes) || ! juce::isPositiveAndBelow (pad, numPads))
            continue;

        const int variant = child.getProperty (variantId, 0);
        const int semitones = child.getProperty (semitonesId, 0);
        entries[(size_t) note].exchange (pack (pad, variant, semitones));
    }

    keysPad.exchange (clampPad (tree.getProperty (keysPadId, -1)));
    keysLow.exchange (clampNote (tree.getProperty (keysLowId, 60)));
    keysHigh.exchange (clampNote (tree.getProperty (keysHighId, 84)));
    keysRoot.exchange (clampNote (tree.getProperty (keysRootId, 60)));
    bumpVersion();
}
