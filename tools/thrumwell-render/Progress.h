#pragma once

#include <juce_core/juce_core.h>
#include <iosfwd>

namespace render
{
    /** A one-line progress bar, redrawn in place on a terminal, shown only once a render has
        taken longer than a moment. It always fits in one line of the terminal, so it never
        wraps into the scrollback: a long name is shortened in the middle. When disabled
        (stderr is not a terminal) it writes nothing at all, so logs and pipes stay clean.
        Used on the tool's only thread. */
    class ProgressBar
    {
    public:
        ProgressBar (std::ostream& stream, bool enabled, juce::String label, juce::String name = {}, int columns = 80);
        ~ProgressBar();

        /** fraction 0..1; redraws at most a few times a second. */
        void update (double fraction);

        /** Maps the fractions of later updates into [start, start + width] (for a render that
            runs in two passes). */
        void setSpan (double start, double width) noexcept;

        /** Removes the bar from the line. */
        void finish();

    private:
        std::ostream& stream;
        bool enabled;
        juce::String label, name;
        int columns;
        bool drawn = false;
        int lastPercent = -1, lastLength = 0;
        double spanStart = 0.0, spanWidth = 1.0;
        juce::uint32 startTime = 0, lastDrawTime = 0;
    };

    /** The bar's line: label, then name (shortened in the middle with "..." when needed),
        then the bar and the percentage, in at most columns - 1 characters (the last column
        would make some terminals wrap). */
    juce::String progressLine (const juce::String& label, const juce::String& name, int percent, int columns);

    /** The text with its middle replaced by "..." so that it has at most maxLength
        characters. */
    juce::String shortenInTheMiddle (const juce::String& text, int maxLength);
} // namespace render
