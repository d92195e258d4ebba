#include "Progress.h"

#include <ostream>

namespace render
{
    ProgressBar::ProgressBar (std::ostream& s, bool shouldDraw, juce::String text)
        : stream (s),
          enabled (shouldDraw),
          label (std::move (text)),
          startTime (juce::Time::getMillisecondCounter())
    {}

    ProgressBar::~ProgressBar() { finish(); }

    void ProgressBar::update (double fraction)
    {
        if (! enabled)
            return;

        // Renders that finish in a blink never show a bar.
        const auto now = juce::Time::getMillisecondCounter();
        if (! drawn && now - startTime < 300)
            return;

        const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
        if (percent == lastPercent || (drawn && now - lastDrawTime < 100 && percent < 100))
            return;

        constexpr int width = 30;
        const auto filled = percent * width / 100;
        const auto bar =
            juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled);

        stream << "\r" << label << " [" << bar << "] " << percent << "%" << std::flush;
        drawn = true;
        lastPercent = percent;
        lastDrawTime = now;
    }

    void ProgressBar::finish()
    {
        if (! drawn)
            return;

        stream << "\r" << juce::String::repeatedString (" ", label.length() + 40) << "\r" << std::flush;
        drawn = false;
    }
} // namespace render
