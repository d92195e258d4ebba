#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** The triples of turtle files as Debian's sordi reads them (re-serialised as N-Triples), for
    tests that check what an LV2 host will find in a bundle. */
class TurtleGraph
{
public:
    /** One term as N-Triples writes it: "<uri>", "_:blank" or a literal "\"text\"^^<type>". */
    struct Term
    {
        juce::String text;

        bool isUri() const { return text.startsWithChar ('<'); }
        bool isLiteral() const { return text.startsWithChar ('"'); }
        /** The URI without its brackets, or a literal's text without quotes and type. */
        juce::String value() const;
        /** A literal's datatype URI (empty for plain literals and non-literals). */
        juce::String datatype() const;
    };

    /** Reads a turtle file through sordi; returns an error text, empty on success. */
    juce::String load (const juce::File& file);

    std::vector<Term> objects (const juce::String& subject, const juce::String& predicate) const;
    /** The one object, or an empty term when there is none or more than one. */
    Term object (const juce::String& subject, const juce::String& predicate) const;
    /** Every subject that has the predicate with the object. */
    std::vector<juce::String> subjects (const juce::String& predicate, const juce::String& object) const;

    static juce::String uri (const juce::String& u) { return "<" + u + ">"; }

private:
    struct Triple
    {
        juce::String subject, predicate;
        Term object;
    };

    std::vector<Triple> triples;
};

namespace LV2Names
{
    inline const juce::String lv2 = "http://lv2plug.in/ns/lv2core#";
    inline const juce::String rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    inline const juce::String rdfs = "http://www.w3.org/2000/01/rdf-schema#";
    inline const juce::String patch = "http://lv2plug.in/ns/ext/patch#";
    inline const juce::String pg = "http://lv2plug.in/ns/ext/port-groups#";
    inline const juce::String xsd = "http://www.w3.org/2001/XMLSchema#";
} // namespace LV2Names
