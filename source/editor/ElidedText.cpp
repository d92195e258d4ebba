#include "ElidedText.h"

namespace ElidedText
{
    namespace
    {
        const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

        bool fits (const juce::String& text, const juce::Font& font, float width)
        {
            return font.getStringWidthFloat (text) <= width;
        }

        /** The longest start of `text` that, with the ellipsis and then `tail`, fits. */
        std::optional<juce::String> shortenStart (const juce::String& text, const juce::String& tail,
                                                  const juce::Font& font, float width)
        {
            // Binary search over the kept length: widths grow with it.
            int low = 0, high = text.length() - 1, best = -1;
            while (low <= high)
            {
                const auto mid = (low + high) / 2;
                if (fits (text.substring (0, mid).trimEnd() + ellipsis + tail, font, width))
                {
                    best = mid;
                    low = mid + 1;
                }
                else
                {
                    high = mid - 1;
                }
            }

            if (best < 0)
                return std::nullopt;

            return text.substring (0, best).trimEnd() + ellipsis + tail;
        }
    } // namespace

    juce::String fit (const juce::String& text, const juce::Font& font, float width)
    {
        if (fits (text, font, width))
            return text;

        const auto slash = text.lastIndexOfChar ('/');
        if (slash > 0)
        {
            const auto tail = text.substring (slash);
            if (auto shortened = shortenStart (text.substring (0, slash), tail, font, width))
                return *shortened;

            // No room for any of the folder: the name alone, shortened.
            if (auto shortened = shortenStart (text.substring (slash + 1), {}, font, width))
                return *shortened;
        }
        else if (auto shortened = shortenStart (text, {}, font, width))
        {
            return *shortened;
        }

        return fits (ellipsis, font, width) ? ellipsis : juce::String();
    }

    void Label::paint (juce::Graphics& g)
    {
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        const auto labelFont = getLookAndFeel().getLabelFont (*this);

        g.setColour (findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        g.setFont (labelFont);
        g.drawText (fit (getText(), labelFont, (float) area.getWidth()), area, getJustificationType(), false);
    }

    juce::String Label::getTooltip()
    {
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        const auto labelFont = getLookAndFeel().getLabelFont (*this);
        return fit (getText(), labelFont, (float) area.getWidth()) != getText() ? getText() : juce::Label::getTooltip();
    }
} // namespace ElidedText
