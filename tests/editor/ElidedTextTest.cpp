#include "EditorTestSupport.h"
#include "editor/ElidedText.h"

#include <gtest/gtest.h>

namespace
{
    struct ElisionCase
    {
        const char* label;
        const char* text;
        float width;
        const char* mustStartWith;
        const char* mustEndWith;
    };

    class Elision : public ::testing::TestWithParam<ElisionCase>
    {};

    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
} // namespace

TEST_P (Elision, FitsTheWidthAndShortensTheFolderBeforeTheName)
{
    const auto& c = GetParam();
    const juce::Font font (16.0f);
    const juce::String text (c.text);
    const auto shown = ElidedText::fit (text, font, c.width);

    EXPECT_LE (font.getStringWidthFloat (shown), c.width) << shown;
    EXPECT_TRUE (shown.startsWith (c.mustStartWith)) << shown;
    EXPECT_TRUE (shown.endsWith (c.mustEndWith)) << shown;
    if (font.getStringWidthFloat (text) <= c.width)
    {
        EXPECT_EQ (shown, text);
    }
    else
    {
        EXPECT_TRUE (shown.isEmpty() || shown.contains (ellipsis)) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P (
    ElidedText, Elision,
    ::testing::Values (
        ElisionCase { "FitsWhole", "Factory/Jungle", 400.0f, "Factory/Jungle", "Factory/Jungle" },
        ElisionCase { "FolderShortened", "Producer Folder/Really Long Preset Name", 300.0f, "Pro",
                      "/Really Long Preset Name" },
        ElisionCase { "NameShortenedOnceTheFolderIsGone", "Producer Folder/Really Long Preset Name", 120.0f, "Really",
                      "" },
        ElisionCase { "NoFolder", "Really Long Preset Name For Late Night Sessions", 150.0f, "Really", "" },
        ElisionCase { "Path", "Saved /home/someone/Documents/Varnhollow/Thrumwell/Exports/Dusk - Kick.wav", 300.0f,
                      "Saved /home", "/Dusk - Kick.wav" },
        ElisionCase { "NoRoomAtAll", "Kick", 2.0f, "", "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (ElidedText, TheStatusLineShowsALongPathInOneLineWithTheFullTextAsTooltip)
{
    thrumwell_test::EditorFixture f;
    auto& label = f.editor->getStatusLabel();
    const auto path = "Saved /home/someone-with-a-long-name/Documents/Varnhollow/Thrumwell/Exports/Dragged/"
                      "Producer Folder/Really Long Preset Name For Late Night Sessions - Closed Hat.wav";
    f.editor->setStatus (path, false);
    EXPECT_EQ (label.getText(), path);
    EXPECT_EQ (label.getTooltip(), path);

    // One line of the 11 px font (about 8 to 12 px of text rows), ending in the file's name.
    const auto image = f.editor->getContent().createComponentSnapshot (label.getBounds(), true, 1.0f);
    auto top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.4f)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
    EXPECT_GE (bottom - top + 1, 7);
    EXPECT_LE (bottom - top + 1, 13);
    thrumwell_test::saveScreenshot (*f.editor, "editor-long-status.png");

    f.editor->setStatus ("Saved /tmp/a.wav", false);
    EXPECT_EQ (label.getTooltip(), "");
}
