#include "Progress.h"

#include <gtest/gtest.h>

struct LineCase
{
    const char* label;
    int nameLength;
    int columns;
};

class ProgressLine : public ::testing::TestWithParam<LineCase>
{};

TEST_P (ProgressLine, FitsTheTerminalAndKeepsBothEndsOfTheName)
{
    // A name whose start and end differ, as files of one render do.
    auto name = juce::String ("start-") + juce::String::repeatedString ("x", GetParam().nameLength) + "-end.wav";

    for (const auto percent : { 0, 7, 100 })
    {
        const auto line = render::progressLine ("Rendering", name, percent, GetParam().columns);
        EXPECT_LE (line.length(), GetParam().columns - 1) << line;
        EXPECT_TRUE (line.endsWith (juce::String (percent) + "%")) << line;

        if (GetParam().columns >= 40)
        {
            EXPECT_TRUE (line.startsWith ("Rendering " + name.substring (0, 3))) << line;
            EXPECT_TRUE (line.contains (name.getLastCharacters (3) + " [")) << line;
            EXPECT_EQ (line.contains ("..."), name.length() > GetParam().columns - 30) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, ProgressLine,
                          ::testing::Values (LineCase { "ShortNameWideTerminal", 5, 80 },
                                             LineCase { "LongNameWideTerminal", 200, 80 },
                                             LineCase { "LongNameNarrowTerminal", 200, 40 },
                                             LineCase { "TinyTerminal", 200, 12 }),
                          [] (const auto& testCase) { return std::string (testCase.param.label); });

TEST (ProgressLine, ShortensTheMiddle)
{
    EXPECT_EQ (render::shortenInTheMiddle ("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ (render::shortenInTheMiddle ("abcdefghijk", 10), "abcd...ijk");
}
