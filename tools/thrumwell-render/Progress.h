#pragma once

#include <juce_core/juce_core.h>
#include <iosfwd>

namespace render
{
    /** A one-line progress bar, redrawn in place on a terminal, shown only once a render has
        taken longer than a moment. When disabled (stderr is not a terminal) it writes nothing
        at all, so logs and pipes stay clean. Used on the tool's only thread. */
    class ProgressBar
    {
    public:
        ProgressBar (std::ostream& stream, bool enabled, juce::String label);
        ~ProgressBar();

        /** fraction 0..1; redraws at most a few times a second. */
        void update (double fraction);

        /** Removes the bar from the line. */
        void finish();

    private:
        std::ostream& stream;
        bool enabled;
        juce::String label;
        bool drawn = false;
        int lastPercent = -1;
        juce::uint32 startTime = 0, lastDrawTime = 0;
    };
} // namespace render
