#include "processor/Vst3StateTrailer.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

namespace
{
    constexpr char identifier[] = "JUCEPrivateData";

    /** state | int64 0 | tree | int64 stored size | identifier, as the VST3 wrapper writes it. */
    juce::MemoryBlock blob (size_t stateSize, const juce::MemoryBlock& tree, juce::int64 storedSize)
    {
        juce::MemoryOutputStream out;
        for (size_t i = 0; i < stateSize; ++i)
            out.writeByte ('s');
        out.writeInt64 (0);
        out.write (tree.getData(), tree.getSize());
        out.writeInt64 (storedSize);
        out << identifier;
        return out.getMemoryBlock();
    }

    juce::MemoryBlock treeWithBypass (const juce::var& value)
    {
        juce::ValueTree tree (identifier);
        tree.setProperty ("Other", 7, nullptr);
        tree.setProperty ("Bypass", value, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
} // namespace

TEST (Vst3StateTrailer, SplitsWhatTheWrapperWritesAndReadsItsBypass)
{
    for (const bool bypassed : { false, true })
    {
        const auto tree = treeWithBypass (bypassed);
        const auto data = blob (100, tree, (juce::int64) tree.getSize());
        const auto parts = Vst3StateTrailer::split (data.getData(), data.getSize());

        EXPECT_EQ (parts.stateSize, 100u);
        ASSERT_EQ (parts.privateSize, tree.getSize());
        EXPECT_EQ (std::memcmp (parts.privateData, tree.getData(), tree.getSize()), 0);
        EXPECT_EQ (Vst3StateTrailer::readBypass (parts.privateData, parts.privateSize), bypassed);
    }

    const auto asInt = treeWithBypass (3);
    EXPECT_TRUE (Vst3StateTrailer::readBypass (asInt.getData(), asInt.getSize()));
}

TEST (Vst3StateTrailer, AStoredSizeThatDoesNotFitMeansNoTrailer)
{
    const auto tree = treeWithBypass (true);
    const auto framing = 8 + 8 + std::strlen (identifier);

    // The largest size that fits claims everything after the leading zero field.
    auto data = blob (20, tree, (juce::int64) (20 + tree.getSize()));
    auto parts = Vst3StateTrailer::split (data.getData(), data.getSize());
    EXPECT_EQ (parts.stateSize, 0u);
    EXPECT_EQ (parts.privateSize, data.getSize() - framing);

    for (const auto stored : { (juce::int64) (21 + tree.getSize()), (juce::int64) 0x7fffffff, (juce::int64) -1 })
    {
        data = blob (20, tree, stored);
        parts = Vst3StateTrailer::split (data.getData(), data.getSize());
        EXPECT_EQ (parts.stateSize, data.getSize()) << stored;
        EXPECT_EQ (parts.privateSize, 0u) << stored;
    }

    const char shortBlob[] = "JUCEPrivateData";
    EXPECT_EQ (Vst3StateTrailer::split (shortBlob, sizeof (shortBlob) - 1).stateSize, sizeof (shortBlob) - 1);
    EXPECT_EQ (Vst3StateTrailer::split (nullptr, 10).stateSize, 0u);
}

TEST (Vst3StateTrailer, AnythingButTheFlatTreeReadsAsNotBypassed)
{
    juce::MemoryOutputStream counts;
    counts.writeString (identifier);
    counts.writeCompressedInt (2000000000);
    counts.writeString ("Bypass");

    juce::MemoryOutputStream otherType;
    juce::ValueTree ("Other").setProperty ("Bypass", true, nullptr).writeToStream (otherType);

    juce::ValueTree nested (identifier);
    nested.appendChild (juce::ValueTree ("Bypass").setProperty ("Bypass", true, nullptr), nullptr);
    juce::MemoryOutputStream child;
    nested.writeToStream (child);

    auto truncated = treeWithBypass (true);
    truncated.setSize (truncated.getSize() - 2);

    for (const auto& bytes : { counts.getMemoryBlock(), otherType.getMemoryBlock(), child.getMemoryBlock(), truncated })
        EXPECT_FALSE (Vst3StateTrailer::readBypass (bytes.getData(), bytes.getSize()));
}
