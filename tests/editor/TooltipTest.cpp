#include "ComponentTestSupport.h"
#include "EditorTestSupport.h"
#include "editor/KitEditorPad.h"

#include <gtest/gtest.h>

namespace
{
    juce::TooltipWindow* tooltipWindowOf (KitEditor& editor)
    {
        for (auto* child : editor.getContent().getChildren())
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
                return tip;
        return nullptr;
    }

    /** What JUCE last saw of the pointer: a move over a point of the window, through its peer. */
    void pointerSeenAt (KitEditor& editor, juce::Point<int> position)
    {
        editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), {},
                                            juce::MouseInputSource::defaultPressure, 0.0f,
                                            juce::Time::currentTimeMillis());
    }
} // namespace

TEST (Tooltips, ShowOnlyWhileThePointerReallyIsOverTheWindow)
{
    thrumwell_test::EditorFixture f;
    auto& editor = *f.editor;
    editor.setTopLeftPosition (0, 0);
    thrumwell_test::pumpMessages (50);
    auto* tip = tooltipWindowOf (editor);
    ASSERT_NE (tip, nullptr);

    // JUCE shows tooltips only in the active application (the fixture makes it so).
    ASSERT_TRUE (juce::Process::isForegroundProcess());
    const auto pad = editor.getLocalArea (&editor.getPad (2), editor.getPad (2).getLocalBounds()).getCentre();

    // A reopened window under a host: JUCE last saw the pointer over a pad, but it is really
    // over the host's own widgets, which send JUCE nothing.
    juce::Desktop::setMousePosition ({ 1600, 1000 });
    thrumwell_test::pumpMessages (50);
    pointerSeenAt (editor, pad);
    thrumwell_test::pumpMessages (1500);
    EXPECT_FALSE (tip->isVisible());

    // Really over the pad, the tip shows.
    juce::Desktop::setMousePosition (editor.localPointToGlobal (pad));
    pointerSeenAt (editor, pad + juce::Point<int> (1, 0));
    for (int attempt = 0; attempt < 100 && ! tip->isVisible(); ++attempt)
        thrumwell_test::pumpMessages (20);
    EXPECT_TRUE (tip->isVisible());

    // And it goes once the pointer has left, even with no event for JUCE.
    juce::Desktop::setMousePosition ({ 1600, 1000 });
    for (int attempt = 0; attempt < 100 && tip->isVisible(); ++attempt)
        thrumwell_test::pumpMessages (20);
    EXPECT_FALSE (tip->isVisible());
}
