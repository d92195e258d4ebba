#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Cleans a parameter tree read from a preset file or a host's state blob before it replaces
    the value-tree state. Called on the message thread by PresetManager and the state reader.

    Only what the plug-in itself writes is kept, so whatever is accepted saves again in a form
    the reader accepts and restores identically: anything else (extra attributes, unknown or
    repeated children, a NOTES child) would otherwise ride along into every later save. */
namespace ParameterTree
{
    /** A tree of the same type holding one PARAM child ("id", "value") per parameter of the
        processor, in the value-tree state's order (by ID), with the value the state would
        give the parameter: of the source's children carrying its "id" (of any type: the state
        reads them all) the first one's "value" clamped and snapped to the range, or the
        default when that child has no value or there is none. A non-finite value ("nan" parses
        as NaN and would pass straight through the range clamp) doesn't count, so the next
        child carrying the ID is taken. Of the root's properties only "factoryVersion" (as an
        integer) and "presetName" (made acceptable, see PresetName) are kept. */
    juce::ValueTree ownContent (const juce::ValueTree& source, const juce::AudioProcessor& processor);

    /** The same for writing a preset: only the kit's parameters, so a preset file holds no
        performance parameter (Morph) and reads as before in older builds. */
    juce::ValueTree kitContent (const juce::ValueTree& source, const juce::AudioProcessor& processor);

    /** The same for loading a preset: every parameter, the performance ones at their current
        values, so a preset load leaves Morph where it is (and in the state tree). */
    juce::ValueTree kitLoad (const juce::ValueTree& source, const juce::AudioProcessor& processor);
} // namespace ParameterTree
