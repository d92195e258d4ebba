#pragma once

#include "engine/KitEngine.h"
#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <vector>

/** One sound of the kit as the processor and the editor see it. */
struct PadInfo
{
    juce::String name; // pad caption and the name of its own output bus
    juce::Colour colour;
    int defaultNote = 0; // the note the editor prefers to show on the pad
    const char* muteParamID = nullptr;
    const char* ownOutParamID = nullptr;
    int page = 0; // index into KitDefinition::pages
};

/** One entry of the default note map. */
struct NoteAssignment
{
    int note = 0;
    int pad = 0;
    int variant = 0;
    int semitones = 0;
};

/** An on/off parameter that a Living knob can vary. */
struct ToggleSpec
{
    const char* paramID = nullptr;
    juce::String label;
};

enum ControlKind : int
{
    knob = 0,
    choice = 1,
    toggle = 2,
    livingKnob = 3
};

struct ControlSpec
{
    ControlKind kind = knob;
    const char* paramID = nullptr;
    juce::String label;
    juce::String tooltip;
    std::vector<ToggleSpec> targets; // only for livingKnob
};

struct GroupSpec
{
    juce::String title;
    std::vector<ControlSpec> controls;
};

/** A per-sound control page: rows top to bottom, groups left to right. */
struct KitPage
{
    std::vector<std::vector<GroupSpec>> rows;
    juce::Colour accent;
};

/** Everything that makes the plug-in this particular drum kit. The processor, the editor and
    the preset code are generic and take the number of pads, buses, pages and note targets from
    here. Built once by kitDefinition() and read-only afterwards, so any thread may read it. */
struct KitDefinition
{
    juce::String name;
    juce::String presetExtension;
    juce::String itemNoun { "drum" };
    std::vector<PadInfo> pads;
    std::vector<NoteAssignment> defaultNotes;
    std::vector<KitPage> pages;
    std::function<juce::AudioProcessorValueTreeState::ParameterLayout()> createLayout;
    std::function<std::unique_ptr<KitEngine> (juce::int64 seed)> makeEngine;
    std::vector<FactoryPreset> factoryPresets;
    int factoryVersion = 1;
    int padsPerRow = 5;
    double tailSeconds = 4.0;
};

/** The one kit of this plug-in, built on the first call (thread-safe) and never modified. */
const KitDefinition& kitDefinition();
