#include "ParameterLayout.h"

#include "SwitchParameter.h"

namespace ParameterText
{
    juce::String number (float value, const juce::String& suffix, int decimals, bool plusSign)
    {
        auto text = decimals > 0 ? juce::String (value, decimals) : juce::String (value);

        if (plusSign && value > 0.0f)
            text = "+" + text;

        if (suffix.isNotEmpty())
            text << " " << suffix;

        return text;
    }

    juce::String hertz (float value, float maximum, const juce::String& topText)
    {
        if (topText.isNotEmpty() && value >= maximum - 1.0f)
            return topText;

        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 1) + " kHz";

        return juce::String (juce::roundToInt (value)) + " Hz";
    }

    juce::String kickTune (float value)
    {
        const auto note = juce::roundToInt (12.0 * std::log2 (value / 440.0) + 69.0);
        const auto name = juce::isPositiveAndBelow (note, 128)
                              ? juce::MidiMessage::getMidiNoteName (note, true, true, 4)
                              : juce::String();
        return juce::String (value, 1) + " Hz  " + name;
    }

    juce::String reverbGate (float value)
    {
        if (value < 1.0f)
            return "Off";

        return juce::String (juce::roundToInt (value)) + " ms";
    }
} // namespace ParameterText

namespace
{
    using Parameter = std::unique_ptr<juce::RangedAudioParameter>;
    using Range = juce::NormalisableRange<float>;

    juce::ParameterID idFor (const char* id) { return { id, 1 }; }

    Parameter floatParameter (const char* id, const char* name, Range range, float defaultValue,
                              const juce::String& label, std::function<juce::String (float)> toText)
    {
        auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (
            [toText] (float value, int) { return toText (value); });

        return std::make_unique<juce::AudioParameterFloat> (idFor (id), name, range, defaultValue, attributes);
    }

    Parameter number (const char* id, const char* name, Range range, float defaultValue, const char* suffix,
                      int decimals, bool plusSign)
    {
        const juce::String unit (suffix);
        return floatParameter (id, name, range, defaultValue, unit,
                               [unit, decimals, plusSign] (float value)
                               { return ParameterText::number (value, unit, decimals, plusSign); });
    }

    Parameter percent (const char* id, const char* name, float defaultValue)
    {
        return number (id, name, { 0.0f, 100.0f, 1.0f, 1.0f }, defaultValue, "%", 0, false);
    }

    Parameter level (const char* id, const char* name, float defaultValue)
    {
        return number (id, name, { -24.0f, 6.0f, 0.1f, 1.0f }, defaultValue, "dB", 1, false);
    }

    Parameter hertz (const char* id, const char* name, float minimum, float maximum, float defaultValue, float skew,
                     const char* topText)
    {
        const juce::String top (topText);
        return floatParameter (id, name, { minimum, maximum, 1.0f, skew }, defaultValue, "Hz",
                               [maximum, top] (float value) { return ParameterText::hertz (value, maximum, top); });
    }

    Parameter kickTune (const char* id, const char* name)
    {
        return floatParameter (id, name, { 30.0f, 120.0f, 0.1f, 0.6f }, 50.0f, "Hz",
                               [] (float value) { return ParameterText::kickTune (value); });
    }

    Parameter reverbGate (const char* id, const char* name)
    {
        return floatParameter (id, name, { 0.0f, 600.0f, 1.0f, 1.0f }, 0.0f, "ms",
                               [] (float value) { return ParameterText::reverbGate (value); });
    }

    Parameter choice (const char* id, const char* name, const juce::StringArray& choices)
    {
        return std::make_unique<juce::AudioParameterChoice> (idFor (id), name, choices, 0);
    }

    Parameter toggle (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<SwitchParameter> (idFor (id), name, defaultValue);
    }

    // One list per choice parameter, held once for the whole program.
    const juce::StringArray& clickTypes()
    {
        static const juce::StringArray list { "Noise", "Tick", "Pulse" };
        return list;
    }

    const juce::StringArray& snareTypes()
    {
        static const juce::StringArray list { "909", "808", "Trance", "Rim", "Synthwave", "Tight" };
        return list;
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<Parameter> parameters;
    parameters.reserve (89);
    const auto add = [&parameters] (Parameter p) { parameters.push_back (std::move (p)); };

    add (kickTune ("kickTune", "Kick Tune"));
    add (number ("kickPitch", "Kick Pitch", { 0.0f, 72.0f, 1.0f, 1.0f }, 36.0f, "st", 0, false));
    add (number ("kickPitchTime", "Kick Pitch Time", { 5.0f, 400.0f, 1.0f, 0.5f }, 70.0f, "ms", 0, false));
    add (percent ("kickPitchCurve", "Kick Pitch Curve", 55.0f));
    add (number ("kickAttack", "Kick Attack", { 0.0f, 30.0f, 0.1f, 0.5f }, 0.3f, "ms", 1, false));
    add (number ("kickHold", "Kick Hold", { 0.0f, 300.0f, 1.0f, 0.5f }, 40.0f, "ms", 0, false));
    add (number ("kickDecay", "Kick Decay", { 20.0f, 2500.0f, 1.0f, 0.4f }, 380.0f, "ms", 0, false));
    add (percent ("kickPunch", "Kick Punch", 30.0f));
    add (percent ("kickSub", "Kick Sub", 35.0f));
    add (number ("kickSubLength", "Kick Sub Length", { 50.0f, 3000.0f, 1.0f, 0.4f }, 500.0f, "ms", 0, false));
    add (percent ("kickClick", "Kick Click", 40.0f));
    add (choice ("kickClickType", "Kick Click Type", clickTypes()));
    add (hertz ("kickClickTone", "Kick Click Tone", 500.0f, 16000.0f, 4500.0f, 0.3f, ""));
    add (number ("kickClickLength", "Kick Click Length", { 1.0f, 40.0f, 0.5f, 1.0f }, 6.0f, "ms", 1, false));
    add (percent ("kickDrive", "Kick Drive", 25.0f));
    add (hertz ("kickTone", "Kick Tone", 200.0f, 20000.0f, 20000.0f, 0.3f, "Open"));
    add (level ("kickLevel", "Kick Level", 0.0f));
    add (percent ("kickSpace", "Kick Space", 0.0f));
    add (percent ("kickLiving", "Kick Living", 0.0f));
    add (toggle ("kickLivPitch", "Kick Living: Pitch", true));
    add (toggle ("kickLivEnv", "Kick Living: Envelope", true));
    add (toggle ("kickLivClick", "Kick Living: Click", true));
    add (choice ("snareType", "Snare Type", snareTypes()));
    add (number ("snareTune", "Snare Tune", { -12.0f, 12.0f, 0.1f, 1.0f }, 0.0f, "st", 1, true));
    add (percent ("snareSnap", "Snare Snap", 50.0f));
    add (number ("snareTone", "Snare Tone", { -100.0f, 100.0f, 1.0f, 1.0f }, 0.0f, "%", 0, true));
    add (number ("snareBody", "Snare Body", { 20.0f, 800.0f, 1.0f, 0.5f }, 150.0f, "ms", 0, false));
    add (number ("snareDecay", "Snare Decay", { 40.0f, 1500.0f, 1.0f, 0.5f }, 220.0f, "ms", 0, false));
    add (percent ("snareWidth", "Snare Width", 40.0f));
    add (level ("snareLevel", "Snare Level", -2.0f));
    add (percent ("snareSpace", "Snare Space", 15.0f));
    add (percent ("snareLiving", "Snare Living", 10.0f));
    add (toggle ("snareLivPitch", "Snare Living: Pitch", true));
    add (toggle ("snareLivTone", "Snare Living: Tone", true));
    add (toggle ("snareLivEnv", "Snare Living: Envelope", true));
    add (number ("clapBursts", "Clap Bursts", { 2.0f, 6.0f, 1.0f, 1.0f }, 4.0f, "", 0, false));
    add (number ("clapSpread", "Clap Spread", { 4.0f, 25.0f, 0.5f, 1.0f }, 10.0f, "ms", 1, false));
    add (hertz ("clapTone", "Clap Tone", 500.0f, 4000.0f, 1200.0f, 0.5f, ""));
    add (percent ("clapReso", "Clap Reso", 35.0f));
    add (number ("clapDecay", "Clap Decay", { 50.0f, 1500.0f, 1.0f, 0.5f }, 280.0f, "ms", 0, false));
    add (percent ("clapWidth", "Clap Width", 60.0f));
    add (level ("clapLevel", "Clap Level", -2.0f));
    add (percent ("clapSpace", "Clap Space", 20.0f));
    add (percent ("clapLiving", "Clap Living", 15.0f));
    add (toggle ("clapLivTiming", "Clap Living: Timing", true));
    add (toggle ("clapLivTone", "Clap Living: Tone", true));
    add (toggle ("clapLivReso", "Clap Living: Resonance", true));
    add (toggle ("clapLivEnv", "Clap Living: Envelope", true));
    add (percent ("hatMetal", "Hat Metal", 60.0f));
    add (number ("hatPitch", "Hat Pitch", { -12.0f, 12.0f, 0.1f, 1.0f }, 0.0f, "st", 1, true));
    add (percent ("hatFizz", "Hat Fizz", 20.0f));
    add (hertz ("hatCutoff", "Hat Cutoff", 1000.0f, 16000.0f, 7000.0f, 0.4f, ""));
    add (percent ("hatReso", "Hat Reso", 20.0f));
    add (hertz ("hatTone", "Hat Tone", 2000.0f, 20000.0f, 16000.0f, 0.5f, "Open"));
    add (number ("hatAttackTone", "Hat Attack Tone", { -100.0f, 100.0f, 1.0f, 1.0f }, 20.0f, "%", 0, true));
    add (number ("hatAttack", "Hat Attack", { 0.0f, 20.0f, 0.1f, 0.5f }, 0.3f, "ms", 1, false));
    add (number ("hatClosedDecay", "Hat Closed Decay", { 10.0f, 400.0f, 1.0f, 0.5f }, 60.0f, "ms", 0, false));
    add (number ("hatOpenDecay", "Hat Open Decay", { 80.0f, 2000.0f, 1.0f, 0.5f }, 450.0f, "ms", 0, false));
    add (toggle ("hatChoke", "Hat Choke", true));
    add (percent ("hatWidth", "Hat Width", 40.0f));
    add (level ("hatClosedLevel", "Closed Hat Level", -4.0f));
    add (level ("hatOpenLevel", "Open Hat Level", -5.0f));
    add (percent ("hatSpace", "Hat Space", 10.0f));
    add (percent ("hatLiving", "Closed Hat Living", 25.0f));
    add (toggle ("hatLivFilter", "Closed Hat Living: Cutoff", true));
    add (toggle ("hatLivReso", "Closed Hat Living: Resonance", true));
    add (toggle ("hatLivPitch", "Closed Hat Living: Pitch", true));
    add (toggle ("hatLivEnv", "Closed Hat Living: Envelope", true));
    add (percent ("reverbSize", "Reverb Size", 50.0f));
    add (reverbGate ("reverbGate", "Reverb Gate"));
    add (percent ("reverbReturn", "Reverb Return", 60.0f));
    add (percent ("velocity", "Velocity", 70.0f));
    add (level ("output", "Output", 0.0f));
    add (toggle ("kickMute", "Kick Mute", false));
    add (toggle ("snareMute", "Snare Mute", false));
    add (toggle ("clapMute", "Clap Mute", false));
    add (toggle ("closedHatMute", "Closed Hat Mute", false));
    add (toggle ("openHatMute", "Open Hat Mute", false));
    add (toggle ("kickOwnOut", "Kick Own Output", false));
    add (toggle ("snareOwnOut", "Snare Own Output", false));
    add (toggle ("clapOwnOut", "Clap Own Output", false));
    add (toggle ("closedHatOwnOut", "Closed Hat Own Output", false));
    add (toggle ("openHatOwnOut", "Open Hat Own Output", false));
    add (toggle ("reverbOwnOut", "Reverb Own Output", false));
    add (percent ("openHatLiving", "Open Hat Living", 25.0f));
    add (toggle ("openHatLivFilter", "Open Hat Living: Cutoff", true));
    add (toggle ("openHatLivReso", "Open Hat Living: Resonance", true));
    add (toggle ("openHatLivPitch", "Open Hat Living: Pitch", true));
    add (toggle ("openHatLivEnv", "Open Hat Living: Envelope", true));

    return { parameters.begin(), parameters.end() };
}
