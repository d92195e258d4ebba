#include "sequencer/PatternStore.h"

#include "sequencer/StarterPatterns.h"

#include <cmath>

const juce::Identifier PatternStore::treeType { "SEQUENCER" };

namespace
{
    const juce::Identifier patternType { "PATTERN" }, rowType { "ROW" };
    const juce::Identifier tempoProperty { "tempo" }, indexProperty { "index" }, lengthProperty { "length" },
        rateProperty { "rate" }, swingProperty { "swing" }, velocityProperty { "velocity" }, soundProperty { "sound" },
        stepsProperty { "steps" };

    int intProperty (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int low, int high)
    {
        // Through double: a huge number in a hostile file must not overflow the int conversion.
        const auto value = static_cast<double> (tree.getProperty (name, fallback));
        return std::isfinite (value) ? (int) juce::jlimit ((double) low, (double) high, value) : fallback;
    }
} // namespace

PatternStore::PatternStore()
    : bank (starterPatterns())
{
    publish();
}

const Pattern& PatternStore::getPattern (int index) const noexcept
{
    return bank[juce::jlimit (0, PatternBank::numPatterns - 1, index)];
}

void PatternStore::setPattern (int index, const Pattern& newPattern)
{
    if (! juce::isPositiveAndBelow (index, PatternBank::numPatterns))
        return;

    auto pattern = newPattern;
    pattern.sanitise();

    if (pattern == bank[index])
        return;

    bank[index] = pattern;
    publish();
}

void PatternStore::setBank (const PatternBank& newBank)
{
    auto sane = newBank;
    for (auto& pattern : sane.patterns)
        pattern.sanitise();

    bank = sane;
    publish();
}

void PatternStore::setOwnTempo (double newTempo)
{
    ownTempo.store (std::isfinite (newTempo) ? juce::jlimit (minTempo, maxTempo, newTempo) : defaultTempo);
    ++version;
}

void PatternStore::publish()
{
    publishedBank.store (bank);
    ++version;
}

juce::ValueTree PatternStore::toTree() const
{
    juce::ValueTree tree (treeType);
    tree.setProperty (tempoProperty, getOwnTempo(), nullptr);

    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        const auto& pattern = bank[i];
        juce::ValueTree child (patternType);
        child.setProperty (indexProperty, i, nullptr);
        child.setProperty (lengthProperty, pattern.length, nullptr);
        child.setProperty (rateProperty, (int) pattern.rate, nullptr);
        child.setProperty (swingProperty, pattern.swing, nullptr);
        child.setProperty (velocityProperty, pattern.normalVelocity, nullptr);

        // Rows keep all 32 steps, so shortening a pattern and lengthening it again loses nothing.
        auto full = pattern;
        full.length = Pattern::maxSteps;

        for (int row = 0; row < Pattern::maxRows; ++row)
        {
            char text[Pattern::maxSteps + 1];
            rowToText (full, row, text);

            if (juce::String (text).containsAnyOf ("xXabcABC"))
            {
                juce::ValueTree rowTree (rowType);
                rowTree.setProperty (soundProperty, row, nullptr);
                rowTree.setProperty (stepsProperty, juce::String (text), nullptr);
                child.appendChild (rowTree, nullptr);
            }
        }

        tree.appendChild (child, nullptr);
    }

    return tree;
}

bool PatternStore::loadTree (const juce::ValueTree& tree)
{
    if (! tree.hasType (treeType))
        return false;

    // Patterns the element leaves out come back empty: the element is the whole bank.
    PatternBank loaded;

    for (const auto& child : tree)
    {
        if (! child.hasType (patternType))
            continue;

        const auto index = intProperty (child, indexProperty, -1, -1, PatternBank::numPatterns);
        if (! juce::isPositiveAndBelow (index, PatternBank::numPatterns))
            continue;

        Pattern pattern;
        pattern.length = intProperty (child, lengthProperty, 16, 1, Pattern::maxSteps);
        pattern.rate =
            (StepRate) intProperty (child, rateProperty, (int) StepRate::sixteenth, 0, (int) StepRate::thirtySecond);
        pattern.swing = intProperty (child, swingProperty, 0, 0, Pattern::maxSwing);
        pattern.normalVelocity = intProperty (child, velocityProperty, 100, 1, 127);

        for (const auto& rowTree : child)
        {
            const auto row = intProperty (rowTree, soundProperty, -1, -1, Pattern::maxRows);
            if (! rowTree.hasType (rowType) || ! juce::isPositiveAndBelow (row, Pattern::maxRows))
                continue;

            const auto text = rowTree.getProperty (stepsProperty).toString().substring (0, Pattern::maxSteps);
            setRowFromText (pattern, row, text.toRawUTF8());
        }

        loaded[index] = pattern;
    }

    setBank (loaded);

    const auto tempo = static_cast<double> (tree.getProperty (tempoProperty, defaultTempo));
    setOwnTempo (tempo);
    return true;
}
