#include "Progress.h"

#include <ostream>

namespace render
{
    juce::String shortenInTheMiddle (const juce::String& text, int maxLength)
    {
        if (text.length() <= maxLength)
            return text;
        if (maxLength <= 3)
            return text.substring (0, juce::jmax (0, maxLength));

        const auto kept = maxLength - 3;
        const auto tail = kept / 2; // the end of a name tells files apart more often
        const auto head = kept - tail;
        return text.substring (0, head) + "..." + text.substring (text.length() - tail);
    }

    juce::String progressLine (const juce::String& label, const juce::String& name, int percent, int columns)
    {
        const auto percentText = juce::String (juce::jlimit (0, 100, percent)) + "%";
        const auto width = juce::jmax (8, columns - 1);

        constexpr int maxBar = 30, minBar = 10;
        const auto title = name.isEmpty() ? label : label + " " + name;
        const auto fixed = 2 + 2 + 4; // " [", "] ", "100%"

        auto barWidth = juce::jlimit (0, maxBar, width - fixed - title.length());
        juce::String shownTitle = title;

        if (barWidth < minBar)
        {
            barWidth = juce::jmax (0, juce::jmin (minBar, width - fixed - 8));
            const auto room = width - fixed - barWidth;
            if (name.isEmpty() || room <= label.length() + 4)
                shownTitle = shortenInTheMiddle (title, room);
            else
                shownTitle = label + " " + shortenInTheMiddle (name, room - label.length() - 1);
        }

        if (barWidth == 0)
            return shortenInTheMiddle (shownTitle, width - percentText.length() - 1) + " " + percentText;

        const auto filled = juce::jlimit (0, barWidth, percent * barWidth / 100);
        return shownTitle + " [" + juce::String::repeatedString ("#", filled)
               + juce::String::repeatedString ("-", barWidth - filled) + "] " + percentText;
    }

    ProgressBar::ProgressBar (std::ostream& s, bool shouldDraw, juce::String text, juce::String fileName, int width)
        : stream (s),
          enabled (shouldDraw),
          label (std::move (text)),
          name (std::move (fileName)),
          columns (width > 0 ? width : 80),
          startTime (juce::Time::getMillisecondCounter())
    {}

    ProgressBar::~ProgressBar() { finish(); }

    void ProgressBar::setSpan (double start, double width) noexcept
    {
        spanStart = start;
        spanWidth = width;
    }

    void ProgressBar::update (double fraction)
    {
        if (! enabled)
            return;

        // Renders that finish in a blink never show a bar.
        const auto now = juce::Time::getMillisecondCounter();
        if (! drawn && now - startTime < 300)
            return;

        const auto percent = juce::jlimit (0, 100, (int) ((spanStart + spanWidth * fraction) * 100.0));
        if (percent == lastPercent || (drawn && now - lastDrawTime < 100 && percent < 100))
            return;

        const auto line = progressLine (label, name, percent, columns);
        const auto padding = juce::jmax (0, lastLength - line.length());
        stream << "\r" << line << juce::String::repeatedString (" ", padding) << std::flush;
        drawn = true;
        lastPercent = percent;
        lastLength = line.length();
        lastDrawTime = now;
    }

    void ProgressBar::finish()
    {
        if (! drawn)
            return;

        stream << "\r" << juce::String::repeatedString (" ", lastLength) << "\r" << std::flush;
        drawn = false;
        lastPercent = -1;
        lastLength = 0;
    }
} // namespace render
