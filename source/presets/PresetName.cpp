/*
 * Tests and repairs names one code point at a time by a single refusal rule, so whatever
 * fromOutside() returns passes isAcceptable().
 */
#include "PresetName.h"

namespace PresetName
{
    namespace
    {
        bool isRefused (juce::juce_wchar c)
        {
            // Stricter than XML 1.0 asks: tab, line breaks and U+007F to U+009F are refused too.
            return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff
                   || c > 0x10ffff;
        }
    } // namespace

    bool isAcceptable (const juce::String& name)
    {
        int length = 0;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++length)
            if (isRefused (p.getAndAdvance()) || length >= maxLength)
                return false;

        return length > 0;
    }

    juce::String fromOutside (const juce::String& name)
    {
        juce::String result;
        int length = 0;

        for (auto p = name.getCharPointer(); ! p.isEmpty() && length < maxLength;)
        {
            const auto c = p.getAndAdvance();

            if (! isRefused (c))
            {
                // Only kept characters count, so 300 characters with 50 refused ones give 250.
                result += juce::String::charToString (c);
                ++length;
            }
        }

        return result.isEmpty() ? juce::String ("Init") : result;
    }
} // namespace PresetName
