#include "ParameterText.h"

#include <optional>

namespace render
{
    namespace
    {
        juce::String formatNumber (float value)
        {
            return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        }

        juce::String withUnit (const juce::String& number, const juce::String& unit)
        {
            return unit.isEmpty() ? number : number + " " + unit;
        }

        /** A note name such as "G1", "F#2" or "Bb0" (middle C is C4), as a MIDI note number. */
        std::optional<int> parseNoteName (const juce::String& text)
        {
            static const juce::String letters ("CDEFGAB");
            static const int pitchClasses[] = { 0, 2, 4, 5, 7, 9, 11 };

            const auto trimmed = text.trim();
            if (trimmed.length() < 2)
                return std::nullopt;

            const auto letter = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (trimmed[0]));
            if (letter < 0)
                return std::nullopt;

            auto pitch = pitchClasses[letter];
            auto rest = trimmed.substring (1);
            if (rest.startsWithChar ('#'))
            {
                ++pitch;
                rest = rest.substring (1);
            }
            else if (rest.startsWithChar ('b'))
            {
                --pitch;
                rest = rest.substring (1);
            }

            if (rest.isEmpty() || ! rest.containsOnly ("-0123456789") || rest.lastIndexOfChar ('-') > 0 || rest == "-")
                return std::nullopt;

            const auto note = (rest.getIntValue() + 1) * 12 + pitch;
            if (note < 0 || note > 127)
                return std::nullopt;
            return note;
        }

        /** The note name at the end of the parameter's text (as "50.0 Hz  G1" shows it). */
        bool showsNoteNames (const juce::RangedAudioParameter& parameter)
        {
            const auto shown = parameter.getText (parameter.getDefaultValue(), 64).trim();
            return parseNoteName (shown.fromLastOccurrenceOf (" ", false, false)).has_value();
        }

        /** Whole-number steps: every legal value is an integer. */
        bool takesWholeNumbers (const juce::NormalisableRange<float>& range)
        {
            return range.interval >= 1.0f && range.interval == std::floor (range.interval)
                   && range.start == std::floor (range.start);
        }

        juce::String parseSwitch (const juce::String& text, float& normalised)
        {
            const auto word = text.toLowerCase();
            if (word == "on" || word == "true" || word == "yes" || word == "1")
            {
                normalised = 1.0f;
                return {};
            }
            if (word == "off" || word == "false" || word == "no" || word == "0")
            {
                normalised = 0.0f;
                return {};
            }
            return "expects On or Off";
        }

        juce::String parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text, float& normalised)
        {
            const auto index = choice.choices.indexOf (text, true);
            if (index >= 0)
            {
                normalised = choice.convertTo0to1 ((float) index);
                return {};
            }

            double number = 0.0;
            if (parseNumber (text, number) && number == std::floor (number) && number >= 0.0
                && number < (double) choice.choices.size())
            {
                normalised = choice.convertTo0to1 ((float) number);
                return {};
            }

            return "expects one of " + choice.choices.joinIntoString (", ") + " (or an index 0.."
                   + juce::String (choice.choices.size() - 1) + ")";
        }

        juce::String parseFloat (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                 float& normalised)
        {
            const auto& range = parameter.getNormalisableRange();
            const auto unit = parameter.getLabel();

            // Words the parameter shows at its ends, such as "Off" or "Open".
            for (const auto end : { 0.0f, 1.0f })
            {
                const auto shown = parameter.getText (end, 64);
                if (shown.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                    && text.equalsIgnoreCase (shown))
                {
                    normalised = end;
                    return {};
                }
            }

            if (const auto note = parseNoteName (text); note.has_value() && unit == "Hz" && showsNoteNames (parameter))
            {
                const auto name = juce::MidiMessage::getMidiNoteName (*note, true, true, 4);
                const auto hertz = range.snapToLegalValue (
                    juce::jlimit (range.start, range.end, (float) (440.0 * std::pow (2.0, (*note - 69) / 12.0))));
                const auto shown = parameter.getText (parameter.convertTo0to1 (hertz), 64).trim();

                // Only a note that the parameter itself would show under that name.
                if (shown.fromLastOccurrenceOf (" ", false, false) != name)
                    return "the note " + name + " is out of range (" + describeRange (parameter) + ")";

                normalised = parameter.convertTo0to1 (hertz);
                return {};
            }

            auto numberPart = text.trim();
            double scale = 1.0;

            if (unit == "Hz" && numberPart.endsWithIgnoreCase ("kHz"))
            {
                numberPart = numberPart.dropLastCharacters (3).trim();
                scale = 1000.0;
            }
            else if (unit.isNotEmpty() && numberPart.endsWithIgnoreCase (unit))
            {
                numberPart = numberPart.dropLastCharacters (unit.length()).trim();
            }

            double number = 0.0;
            const auto expected = "expects a number from " + describeRange (parameter);
            if (! parseNumber (numberPart, number))
                return expected;

            number *= scale;
            const auto tolerance = 1.0e-6 * (double) (range.end - range.start);
            if (number < (double) range.start - tolerance || number > (double) range.end + tolerance)
                return withUnit (formatNumber ((float) number), unit) + " is out of range (" + describeRange (parameter)
                       + ")";

            if (takesWholeNumbers (range)
                && std::abs (number - std::round (number)) > 1.0e-9 * juce::jmax (1.0, std::abs (number)))
                return "takes whole numbers (" + describeRange (parameter) + "), got " + text.trim();

            normalised = parameter.convertTo0to1 ((float) number);
            return {};
        }
    } // namespace

    bool parseNumber (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE") || ! trimmed.containsAnyOf ("0123456789"))
            return false;

        // Reject forms such as "1-2" or "1.2.3" that getDoubleValue would silently accept.
        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        const auto value = std::strtod (start, &end);
        if (end == start || *end != 0 || ! std::isfinite (value))
            return false;

        result = value;
        return true;
    }

    juce::String parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                      float& normalised)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return "needs a value";

        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return parseSwitch (trimmed, normalised);

        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return parseChoice (*choice, trimmed, normalised);

        return parseFloat (parameter, trimmed, normalised);
    }

    juce::String applySetting (juce::AudioProcessorValueTreeState& state, const juce::String& assignment)
    {
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);

        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter ID '" + id + "' (see 'thrumwell-render params')";

        float normalised = 0.0f;
        const auto problem = parseParameterValue (*parameter, valueText, normalised);
        if (problem.isNotEmpty())
            return "--set " + id + ": " + problem;

        parameter->setValueNotifyingHost (normalised);
        return {};
    }

    juce::String describeRange (const juce::RangedAudioParameter& parameter)
    {
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return "Off | On";

        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return choice->choices.joinIntoString (" | ");

        const auto& range = parameter.getNormalisableRange();
        return withUnit (formatNumber (range.start) + " .. " + formatNumber (range.end), parameter.getLabel());
    }
} // namespace render
