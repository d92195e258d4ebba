#pragma once

#include <juce_core/juce_core.h>
#include <iosfwd>

namespace render
{
    /** The tool's exit codes (Ctrl-C and SIGTERM are in Interruption.h). */
    constexpr int exitSuccess = 0;
    constexpr int exitFailure = 1; // a render, read or write failed
    constexpr int exitUsage = 2; // the command line asks for something that cannot be done

    /** Why a step failed, with the exit code it means; an empty text is success. */
    struct Problem
    {
        juce::String text;
        int exitCode = exitFailure;

        bool failed() const noexcept { return text.isNotEmpty(); }

        static Problem usage (const juce::String& text) { return { text, exitUsage }; }
    };
} // namespace render

namespace render
{
    /** Writes "thrumwell-render: " and the problem's text as one line; returns its exit code. */
    int report (std::ostream& err, const Problem& problem);

    /** Writes one line "thrumwell-render: warning: " and the text. */
    void warn (std::ostream& err, const juce::String& text);

    /** Writes one line "thrumwell-render: " and the text (a note about a choice the tool made). */
    void tell (std::ostream& err, const juce::String& text);

    /** --quiet: while one lives, warn() and tell() write nothing; report() still does. */
    class ScopedQuiet
    {
    public:
        explicit ScopedQuiet (bool quiet) noexcept;
        ~ScopedQuiet();

    private:
        bool previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedQuiet)
    };

    /** A stream that drops everything written to it (the messages --quiet leaves out). */
    std::ostream& nowhere();
} // namespace render
