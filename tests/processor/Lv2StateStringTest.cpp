/*
 * Checks Lv2StateString::decode against text written by juce::MemoryBlock::toBase64Encoding, which
 * puts a byte count, a dot and then the payload. Random blocks must survive the round trip, while
 * malformed or cut texts must be refused. The tests pass text through decodes, which counts the
 * terminator in the size, or call decode directly where the size itself is under test. Many of the
 * malformed texts are derived from one valid encoding.
 */
#include "processor/Lv2StateString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    juce::MemoryBlock randomBlock (juce::Random& random, size_t size)
    {
        juce::MemoryBlock block (size, false);
        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);
        return block;
    }

    // juce::MemoryBlock's operator== hands a null pointer to memcmp for empty blocks.
    ::testing::AssertionResult sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        if (a.getSize() != b.getSize())
            return ::testing::AssertionFailure() << a.getSize() << " bytes, not " << b.getSize();
        if (a.getSize() > 0 && std::memcmp (a.getData(), b.getData(), a.getSize()) != 0)
            return ::testing::AssertionFailure() << "other bytes";
        return ::testing::AssertionSuccess();
    }

    // Passes the zero terminator as part of the size, so decode has to stop at it rather than take
    // it for a payload character.
    bool decodes (const juce::String& text, juce::MemoryBlock& result)
    {
        return Lv2StateString::decode (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, result);
    }

    struct BrokenText
    {
        const char* label;
        juce::String text;
    };

    // A valid encoding of three bytes ("3.xxxx"), then texts the encoder never writes.
    const juce::String three = juce::MemoryBlock ("abc", 3).toBase64Encoding();

    // A payload character carries six bits, so three bytes fill four characters. A count of 4
    // would need six characters and a count of 2 only three, so both disagree with the payload.
    // The initialisers read three, which must stay defined above them.
    const BrokenText brokenTexts[] {
        { "MinusOne", "-1." + three.fromFirstOccurrenceOf (".", false, false) },
        { "MinusTwoBillion", "-2000000000." },
        { "ThreeBillion", "3000000000." },
        { "TwentyDigits", "12345678901234567890." + three.fromFirstOccurrenceOf (".", false, false) },
        { "CountBeyondPayload", "4." + three.fromFirstOccurrenceOf (".", false, false) },
        { "CountShortOfPayload", "2." + three.fromFirstOccurrenceOf (".", false, false) },
        { "PlusSign", "+" + three },
        { "LeadingSpace", " " + three },
        { "LeadingZero", "0" + three },
        { "NoCount", three.fromFirstOccurrenceOf (".", true, false) },
        { "NoDot", "3" },
        { "Empty", "" },
        { "CharacterOutsideTheAlphabet", three.replaceSection (three.length() - 1, 1, "/") },
        { "TrailingNewline", three + "\n" },
    };

    class Lv2StateStringBroken : public ::testing::TestWithParam<BrokenText>
    {};
} // namespace

TEST (Lv2StateString, DecodesWhatTheFrameworkEncodesForEverySize)
{
    juce::Random random (20231);
    // Sizes 0 to 69 cover the empty block and each remainder of the size modulo 3, which decides
    // how many bits of the last character are used.
    for (size_t size = 0; size < 70; ++size)
    {
        const auto original = randomBlock (random, size);
        juce::MemoryBlock decoded;
        ASSERT_TRUE (decodes (original.toBase64Encoding(), decoded)) << size;
        EXPECT_TRUE (sameBytes (decoded, original)) << size;
    }

    const auto large = randomBlock (random, 100000);
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decodes (large.toBase64Encoding(), decoded));
    EXPECT_TRUE (sameBytes (decoded, large));
}

TEST (Lv2StateString, StopsAtTheFirstZeroByteAndNeverReadsPastTheSize)
{
    const auto text = three.toStdString();
    juce::MemoryBlock decoded;

    // Without its terminator, exactly as long as its characters.
    std::vector<char> exact (text.begin(), text.end());
    ASSERT_TRUE (Lv2StateString::decode (exact.data(), exact.size(), decoded));
    EXPECT_TRUE (sameBytes (decoded, juce::MemoryBlock ("abc", 3)));

    // Cut short by the size given, or by a zero byte inside it.
    EXPECT_FALSE (Lv2StateString::decode (exact.data(), exact.size() - 1, decoded));
    auto withZero = exact;
    // Leaves three payload characters before the zero, too few for the three bytes announced.
    withZero[withZero.size() - 1] = 0;
    EXPECT_FALSE (Lv2StateString::decode (withZero.data(), withZero.size(), decoded));
    EXPECT_FALSE (Lv2StateString::decode (nullptr, 10, decoded));
}

TEST_P (Lv2StateStringBroken, IsRefusedAndLeavesTheResultAlone)
{
    // Filled beforehand, so a decode that clears or partly writes its output before refusing is
    // caught.
    juce::MemoryBlock result ("kept", 4);
    EXPECT_FALSE (decodes (GetParam().text, result)) << GetParam().text;
    EXPECT_TRUE (sameBytes (result, juce::MemoryBlock ("kept", 4)));
}

INSTANTIATE_TEST_SUITE_P (Texts, Lv2StateStringBroken, ::testing::ValuesIn (brokenTexts),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });
