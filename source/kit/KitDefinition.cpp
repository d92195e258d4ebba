#include "KitDefinition.h"

#include "ParameterLayout.h"
#include "engine/DrumEngine.h"

namespace
{
    ControlSpec control (ControlKind kind, const char* paramID, const char* label, const char* tooltip)
    {
        return { kind, paramID, label, tooltip, {} };
    }

    ControlSpec living (const char* paramID, const char* label, const char* tooltip, std::vector<ToggleSpec> targets)
    {
        return { livingKnob, paramID, label, tooltip, std::move (targets) };
    }

    GroupSpec group (const char* title, std::vector<ControlSpec> controls) { return { title, std::move (controls) }; }

    void addPads (KitDefinition& def)
    {
        def.pads = {
            { "Kick", juce::Colour (0xFFFF5E8A), 36, "kickMute", "kickOwnOut", 0 },
            { "Snare", juce::Colour (0xFFFF9F43), 38, "snareMute", "snareOwnOut", 1 },
            { "Clap", juce::Colour (0xFFFFD166), 39, "clapMute", "clapOwnOut", 2 },
            { "Closed Hat", juce::Colour (0xFF39C6F4), 42, "closedHatMute", "closedHatOwnOut", 3 },
            { "Open Hat", juce::Colour (0xFF4BE3B0), 46, "openHatMute", "openHatOwnOut", 3 },
        };
    }

    void addDefaultNotes (KitDefinition& def)
    {
        // clang-format off
        def.defaultNotes = {
            { 35, 0, 0, 0 }, { 36, 0, 0, 0 },
            { 37, 1, 0, 0 }, { 38, 1, 0, 0 }, { 40, 1, 0, 0 },
            { 39, 2, 0, 0 },
            { 42, 3, 0, 0 }, { 44, 3, 0, 0 },
            { 46, 4, 0, 0 },
        };
        // clang-format on
    }

    void addPages (KitDefinition& def)
    {
        // clang-format off
    // Page 0
    {
        KitPage page;
        page.rows.push_back ({
            group ("PITCH", {
                control (knob, "kickTune", "Tune", "The note the kick settles on. Its note name is shown so you can match the track's key"),
                control (knob, "kickPitch", "Pitch", "How far above the tuned note the kick starts, in semitones"),
                control (knob, "kickPitchTime", "Pitch Time", "How long the pitch takes to fall to the tuned note"),
                control (knob, "kickPitchCurve", "Curve", "How the pitch falls. Higher: drops fast, then settles (zappy). Lower: a steadier, rounder sweep"),
            }),
            group ("ENVELOPE", {
                control (knob, "kickAttack", "Attack", "Fade-in at the start (0 is instant)"),
                control (knob, "kickHold", "Hold", "Time at full level before the decay starts"),
                control (knob, "kickDecay", "Decay", "How long the body takes to die away"),
                control (knob, "kickPunch", "Punch", "Extra level (and drive) in the first few milliseconds"),
            }),
            group ("SUB", {
                control (knob, "kickSub", "Sub", "A clean sine tail under the kick (not driven)"),
                control (knob, "kickSubLength", "Length", "How long the sub tail rings"),
            }),
        });
        page.rows.push_back ({
            group ("CLICK", {
                control (choice, "kickClickType", "Type", "Noise: a hissy snap. Tick: a short high sine. Pulse: a ringing knock"),
                control (knob, "kickClick", "Click", "Level of the click on the front of the kick"),
                control (knob, "kickClickTone", "Tone", "Click brightness"),
                control (knob, "kickClickLength", "Length", "Click length"),
            }),
            group ("OUTPUT", {
                control (knob, "kickDrive", "Drive", "Saturation on the body: rounder at 0, harder and buzzier as it goes up"),
                control (knob, "kickTone", "Tone", "Low-pass filter over the whole kick (Open = off). Turn down for a softer 80s kick"),
                control (knob, "kickSpace", "Space", "Send to the reverb"),
                control (knob, "kickLevel", "Level", "Kick level"),
            }),
            group ("LIVING", {
                living ("kickLiving", "Living", "Small random changes on every hit, so repeats don't sound copy-pasted", { { "kickLivPitch", "Pitch" }, { "kickLivEnv", "Envelope (decay)" }, { "kickLivClick", "Click" } }),
            }),
        });
        def.pages.push_back (std::move (page));
    }
    // Page 1
    {
        KitPage page;
        page.rows.push_back ({
            group ("SNARE", {
                control (choice, "snareType", "Type", "909, 808, Trance (noisy), Rim, Synthwave (big and fat) or Tight"),
                control (knob, "snareTune", "Tune", "Pitch, in semitones"),
                control (knob, "snareSnap", "Snap", "Body tone vs. noisy snare wires"),
                control (knob, "snareTone", "Tone", "Darker (-) or brighter (+)"),
            }),
            group ("ENVELOPE", {
                control (knob, "snareBody", "Body", "How long the tonal body rings"),
                control (knob, "snareDecay", "Decay", "How long the snare wires hiss"),
            }),
        });
        page.rows.push_back ({
            group ("OUTPUT", {
                control (knob, "snareWidth", "Width", "Stereo spread of the wires"),
                control (knob, "snareSpace", "Space", "Send to the reverb. Set the reverb's Gate for the 80s gated snare"),
                control (knob, "snareLevel", "Level", "Snare level"),
            }),
            group ("LIVING", {
                living ("snareLiving", "Living", "Small random changes on every hit, like a real drummer", { { "snareLivPitch", "Pitch" }, { "snareLivTone", "Tone (filter)" }, { "snareLivEnv", "Envelope (decay)" } }),
            }),
        });
        def.pages.push_back (std::move (page));
    }
    // Page 2
    {
        KitPage page;
        page.rows.push_back ({
            group ("CLAP", {
                control (knob, "clapBursts", "Bursts", "How many hands: separate claps before the tail"),
                control (knob, "clapSpread", "Spread", "Time between the bursts"),
                control (knob, "clapTone", "Tone", "Centre of the band-pass filter"),
                control (knob, "clapReso", "Reso", "Narrower, more resonant band-pass"),
            }),
            group ("ENVELOPE", {
                control (knob, "clapDecay", "Decay", "How long the tail rings after the last burst"),
            }),
        });
        page.rows.push_back ({
            group ("OUTPUT", {
                control (knob, "clapWidth", "Width", "Stereo spread"),
                control (knob, "clapSpace", "Space", "Send to the reverb"),
                control (knob, "clapLevel", "Level", "Clap level"),
            }),
            group ("LIVING", {
                living ("clapLiving", "Living", "Small random changes on every hit, so no two claps are quite the same", { { "clapLivTiming", "Timing (burst spacing)" }, { "clapLivTone", "Tone (filter)" }, { "clapLivReso", "Resonance" }, { "clapLivEnv", "Envelope (decay)" } }),
            }),
        });
        def.pages.push_back (std::move (page));
    }
    // Page 3
    {
        KitPage page;
        page.rows.push_back ({
            group ("SOURCE", {
                control (knob, "hatMetal", "Metal", "0: pure noise. 100: the six-oscillator 808 metallic ring"),
                control (knob, "hatPitch", "Pitch", "Pitch of the metallic oscillators"),
                control (knob, "hatFizz", "Fizz", "Grainy high sizzle that hangs on a little longer than the hat"),
            }),
            group ("FILTER", {
                control (knob, "hatCutoff", "Cutoff", "High-pass: higher is thinner and tighter"),
                control (knob, "hatReso", "Reso", "Resonance at the cutoff"),
                control (knob, "hatTone", "Tone", "Low-pass to take the top off (Open = off)"),
                control (knob, "hatAttackTone", "Attack Tone", "The start of each hit: brighter and sharper (+) or darker and softer (-)"),
            }),
            group ("ENVELOPE", {
                control (knob, "hatAttack", "Attack", "Fade-in at the start"),
                control (knob, "hatClosedDecay", "Closed", "Closed hat length"),
                control (knob, "hatOpenDecay", "Open", "Open hat length"),
            }),
        });
        page.rows.push_back ({
            group ("OUTPUT", {
                control (knob, "hatWidth", "Width", "Stereo spread"),
                control (knob, "hatClosedLevel", "Closed Lvl", "Closed hat level"),
                control (knob, "hatOpenLevel", "Open Lvl", "Open hat level"),
                control (knob, "hatSpace", "Space", "Send to the reverb"),
            }),
            group ("CHOKE", {
                control (toggle, "hatChoke", "Choke", "Each hat cuts off the one before, so a closed hat stops a ringing open hat"),
            }),
            group ("LIVING", {
                living ("hatLiving", "Closed", "Closed hat: small random changes on every hit, so 16ths don't sound like a machine gun", { { "hatLivFilter", "Cutoff" }, { "hatLivReso", "Resonance" }, { "hatLivPitch", "Pitch" }, { "hatLivEnv", "Envelope (decay)" } }),
                living ("openHatLiving", "Open", "Open hat: small random changes on every hit", { { "openHatLivFilter", "Cutoff" }, { "openHatLivReso", "Resonance" }, { "openHatLivPitch", "Pitch" }, { "openHatLivEnv", "Envelope (decay)" } }),
            }),
        });
        def.pages.push_back (std::move (page));
    }
        // clang-format on

        // Page k takes the colour of pad k; the hats share page 3 and so the Closed Hat colour.
        for (size_t k = 0; k < def.pages.size() && k < def.pads.size(); ++k)
            def.pages[k].accent = def.pads[k].colour;
    }

    KitDefinition buildKitDefinition()
    {
        KitDefinition def;
        def.name = "Thrumwell";
        def.presetExtension = ".twpreset";
        def.itemNoun = "drum";
        addPads (def);
        addDefaultNotes (def);
        addPages (def);
        def.createLayout = [] { return createParameterLayout(); };
        def.makeEngine = [] (juce::int64 seed) -> std::unique_ptr<KitEngine>
        { return std::make_unique<DrumEngine> (seed); };
        def.factoryPresets = factoryPresetList();
        def.factoryVersion = 3;

        // The processor's per-pad arrays and 32-bit masks, and the note map's 8-bit pad field,
        // bound the kit's size.
        jassert (def.pads.size() <= 16);
        return def;
    }
} // namespace

const KitDefinition& kitDefinition()
{
    static const KitDefinition definition = buildKitDefinition();
    return definition;
}
