#include "TurtleGraph.h"

namespace
{
    /** Splits one N-Triples line into its three terms; false for anything else. */
    bool splitLine (juce::String line, juce::StringArray& terms)
    {
        terms.clear();
        line = line.trim();
        if (line.isEmpty() || ! line.endsWithChar ('.'))
            return false;
        line = line.dropLastCharacters (1).trimEnd();

        auto p = line.getCharPointer();
        while (! p.isEmpty() && terms.size() < 3)
        {
            while (p.isWhitespace())
                ++p;

            const auto start = p;
            if (*p == '<')
            {
                while (! p.isEmpty() && *p != '>')
                    ++p;
                if (! p.isEmpty())
                    ++p;
            }
            else if (*p == '"')
            {
                ++p;
                while (! p.isEmpty() && *p != '"')
                {
                    if (*p == '\\' && ! (p + 1).isEmpty())
                        ++p;
                    ++p;
                }
                if (! p.isEmpty())
                    ++p;
                while (! p.isEmpty() && ! p.isWhitespace()) // ^^<type> or @lang
                    ++p;
            }
            else
            {
                while (! p.isEmpty() && ! p.isWhitespace())
                    ++p;
            }
            terms.add (juce::String (start, p));
        }
        return terms.size() == 3;
    }
} // namespace

juce::String TurtleGraph::Term::value() const
{
    if (isUri())
        return text.substring (1, text.length() - 1);
    if (isLiteral())
        return text.fromFirstOccurrenceOf ("\"", false, false)
            .upToLastOccurrenceOf ("\"", false, false)
            .replace ("\\\"", "\"")
            .replace ("\\\\", "\\");
    return text;
}

juce::String TurtleGraph::Term::datatype() const
{
    if (! isLiteral() || ! text.contains ("\"^^<"))
        return {};
    return text.fromLastOccurrenceOf ("^^<", false, false).upToLastOccurrenceOf (">", false, false);
}

juce::String TurtleGraph::load (const juce::File& file)
{
    if (! file.existsAsFile())
        return "no file " + file.getFullPathName();

    juce::ChildProcess sordi;
    const juce::StringArray command {
        "sordi", "-i", "turtle", "-o", "ntriples", file.getFullPathName(), juce::URL (file).toString (false)
    };
    if (! sordi.start (command))
        return "cannot run sordi (scripts/setup.sh installs it)";

    const auto output = sordi.readAllProcessOutput();
    if (! sordi.waitForProcessToFinish (30000) || sordi.getExitCode() != 0)
        return "sordi cannot read " + file.getFullPathName() + ":\n" + output;

    juce::StringArray terms;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (splitLine (line, terms))
            triples.push_back ({ terms[0], terms[1], { terms[2] } });

    return {};
}

std::vector<TurtleGraph::Term> TurtleGraph::objects (const juce::String& subject, const juce::String& predicate) const
{
    std::vector<Term> result;
    for (const auto& t : triples)
        if (t.subject == subject && t.predicate == predicate)
            result.push_back (t.object);
    return result;
}

TurtleGraph::Term TurtleGraph::object (const juce::String& subject, const juce::String& predicate) const
{
    const auto found = objects (subject, predicate);
    return found.size() == 1 ? found.front() : Term {};
}

std::vector<juce::String> TurtleGraph::subjects (const juce::String& predicate, const juce::String& object) const
{
    std::vector<juce::String> result;
    for (const auto& t : triples)
        if (t.predicate == predicate && t.object.text == object)
            result.push_back (t.subject);
    return result;
}
