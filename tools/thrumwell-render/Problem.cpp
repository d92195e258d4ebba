#include "Problem.h"

#include <ostream>

namespace render
{
    namespace
    {
        bool quietNow = false; // the tool runs on one thread

        void writeLine (std::ostream& err, const juce::String& text)
        {
            // One line each, whatever the text holds.
            err << "thrumwell-render: " << text.replaceCharacters ("\r\n", "  ") << std::endl;
        }

        class NullBuffer : public std::streambuf
        {
        protected:
            int overflow (int c) override { return traits_type::not_eof (c); }
            std::streamsize xsputn (const char*, std::streamsize count) override { return count; }
        };
    } // namespace

    int report (std::ostream& err, const Problem& problem)
    {
        writeLine (err, problem.text);
        return problem.exitCode;
    }

    void warn (std::ostream& err, const juce::String& text) { tell (err, "warning: " + text); }

    void tell (std::ostream& err, const juce::String& text)
    {
        if (! quietNow)
            writeLine (err, text);
    }

    ScopedQuiet::ScopedQuiet (bool quiet) noexcept
        : previous (quietNow)
    {
        quietNow = quiet;
    }

    ScopedQuiet::~ScopedQuiet() { quietNow = previous; }

    std::ostream& nowhere()
    {
        static NullBuffer buffer;
        static std::ostream stream (&buffer);
        return stream;
    }
} // namespace render
