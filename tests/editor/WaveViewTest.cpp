/*
 * Checks that the wave view shows what was rendered, first with a hand-made buffer passed to
 * setWave, then through a full editor. In the editor tests a sound or parameter is changed,
 * runTimerTick is called, and only then are the view's fields and painted pixels examined.
 * Counting pixels near a colour replaces comparing whole images, so small drawing changes need not
 * break the tests.
 */
#include "ComponentTestSupport.h"
#include "EditorTestSupport.h"
#include "editor/KitEditorWaveView.h"
#include "editor/WaveFigures.h"

#include <gtest/gtest.h>

using namespace editor_test;
using thrumwell_test::EditorFixture;

namespace
{
    // The figures line's area inside a wave view of width w.
    juce::Rectangle<int> figuresArea (int w) { return { w - 460, 6, 446, 14 }; }

    juce::Image paintView (KitEditor::WaveView& view)
    {
        // Scale 1.0 keeps image pixels equal to component coordinates, so the test rectangles can
        // be used on the snapshot unchanged.
        return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    }
} // namespace

TEST (WaveView, TakesItsFiguresAndColumnsFromTheRender)
{
    KitEditor::WaveView view;
    view.setSize (524, 112);

    juce::AudioBuffer<float> wet (2, 44100); // 1 s, of which the dry sound is 0.5 s
    wet.clear();
    wet.setSample (0, 100, 0.5f);
    wet.setSample (1, 100, 0.5f);
    // Lies past the shown span of 22050 * 1.15, about 25358 samples, so it sets the peak but must
    // not appear in a column.
    wet.setSample (1, 30000, -0.9f);

    view.setWave (wet, 22050, "Snare", juce::Colours::orange);
    EXPECT_EQ (view.soundName, "Snare");
    EXPECT_EQ (view.colour, juce::Colours::orange);
    // 524 pixels less 24 of margin leave 500 columns.
    EXPECT_EQ (view.columns.size(), 500u);
    EXPECT_NEAR (view.spanSeconds, 25358.0 / 44100.0, 1e-9);
    EXPECT_NEAR (view.dryMs, 500.0, 1e-9);
    EXPECT_NEAR (view.wetMs, 1000.0, 1e-9);
    EXPECT_NEAR (view.peakDb, 20.0f * std::log10 (0.9f), 1e-4f);

    // Sample 100 lands in column 100 * 500 / 25358; the late one is past the span.
    EXPECT_FLOAT_EQ (view.columns[1].second, 0.5f);
    for (const auto& [low, high] : view.columns)
        EXPECT_GE (low, 0.0f);

    // Narrower than the margins, so the column count would be negative without a minimum of 1.
    view.setSize (10, 112);
    view.setWave (wet, 22050, "Snare", juce::Colours::orange);
    EXPECT_EQ (view.columns.size(), 1u);
}

TEST (WaveView, ShowsEverySoundOfTheEditorAndItsLength)
{
    EditorFixture f;
    auto& view = f.editor->getWaveView();
    const auto& pads = f.processor.kit().pads;

    for (int sound = 0; sound < (int) pads.size(); ++sound)
    {
        f.editor->selectSound (sound);
        f.editor->runTimerTick();

        const auto dry = f.processor.renderOffline (sound, false, 44100.0, 10.0);
        const auto wet = f.processor.renderOffline (sound, true, 44100.0, 10.0);
        EXPECT_EQ (view.soundName, pads[(size_t) sound].name);
        // 44.1 samples make one millisecond at this rate.
        EXPECT_NEAR (view.dryMs, dry.getNumSamples() / 44.1, 1e-6);
        EXPECT_NEAR (view.wetMs, wet.getNumSamples() / 44.1, 1e-6);
        EXPECT_EQ ((int) view.columns.size(), view.getWidth() - 24);

        const auto image = paintView (view);
        EXPECT_GT (countPixelsNear (image, { 12, 24, view.getWidth() - 24, 74 }, pads[(size_t) sound].colour, 30), 100)
            << pads[(size_t) sound].name; // the waveform is drawn
        // At default settings no sound may clip, so the caption must hold no red.
        EXPECT_EQ (countPixelsNear (image, figuresArea (view.getWidth()), Palette::red, 40), 0);

        thrumwell_test::saveScreenshot (view,
                                        "wave-" + pads[(size_t) sound].name.toLowerCase().replace (" ", "-") + ".png");
    }
}

TEST (WaveView, AClippingRenderTurnsTheFiguresRedWithAHint)
{
    EditorFixture f;
    setParameter (f.processor, "kickLevel", 6.0f);
    setParameter (f.processor, "output", 6.0f);
    f.editor->runTimerTick();

    auto& view = f.editor->getWaveView();
    // A peak of -0.1 dB does not count as clipping, so the level must be above it before the red
    // text is worth checking.
    ASSERT_GT (view.peakDb, -0.1f);
    EXPECT_TRUE (WaveFigures::figuresText (view.dryMs, view.wetMs, view.peakDb)
                     .endsWith ("(clipping: turn Level or Output down)"));
    EXPECT_GT (countPixelsNear (paintView (view), figuresArea (view.getWidth()), Palette::red, 40), 50);
    thrumwell_test::saveScreenshot (view, "wave-clipping.png");
}
