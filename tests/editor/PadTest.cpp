#include "ComponentTestSupport.h"
#include "EditorTestSupport.h"
#include "editor/KitEditorPad.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

using namespace editor_test;
using thrumwell_test::EditorFixture;

namespace
{
    /** An editor in a window of its own with the processor playing at 48 kHz. */
    struct ShownEditor : public EditorFixture
    {
        ShownEditor()
        {
            processor.prepareToPlay (48000.0, 512);
            showOnDesktop (*editor);
            editor->runTimerTick();
        }

        KitEditor::Pad& pad (int sound) { return editor->getPad (sound); }

        juce::Point<int> centreOf (int sound) { return pad (sound).getBounds().getCentre().translated (-40, 10); }

        float peakOfNextBlock()
        {
            const auto block = processBlock (processor);
            return block.getMagnitude (0, block.getNumSamples());
        }

        void disableOwnOutputBus (int sound)
        {
            auto layout = processor.getBusesLayout();
            layout.outputBuses.getReference (sound + 1) = juce::AudioChannelSet::disabled();
            ASSERT_TRUE (processor.setBusesLayout (layout));
            processor.prepareToPlay (48000.0, 512);
        }
    };

    juce::Image paintPad (KitEditor::Pad& pad)
    {
        return pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f);
    }

    // The badge's text line, and the part of it only the wider learning text reaches.
    const juce::Rectangle<int> badgeArea { 10, 14, 100, 14 };
    const juce::Rectangle<int> learnTextTail { 112, 14, 38, 14 };
} // namespace

TEST (Pads, TooltipsNameTheNotesOrSayNoneArePlaying)
{
    ShownEditor f;
    EXPECT_EQ (f.pad (0).getTooltip(), "Click to play and edit. MIDI notes: B0, C1");
    EXPECT_EQ (f.pad (1).getTooltip(), "Click to play and edit. MIDI notes: C#1, D1, E1");
    EXPECT_EQ (f.pad (0).muteButton.getTooltip(), "Mute: this drum ignores MIDI (clicking the pad still plays it)");

    f.processor.clearNotes (2);
    f.editor->runTimerTick();
    EXPECT_EQ (f.pad (2).getTooltip(), "Click to play and edit. No MIDI notes play it (see Notes...)");
    EXPECT_EQ (f.pad (2).noteText, "No notes");
    EXPECT_EQ (f.pad (0).noteText, KitEditor::noteLabel (36) + "   +1");
}

TEST (Pads, APressThroughTheWindowPlaysAndSelectsTheSound)
{
    ShownEditor f;
    ASSERT_NE (f.editor->getPeer(), nullptr);
    EXPECT_LT (f.peakOfNextBlock(), 1e-6f);
    const auto hitsBefore = f.processor.hitCount (2);

    pressAt (*f.editor, f.centreOf (2));
    EXPECT_EQ (f.editor->getSelectedSound(), 2);
    EXPECT_TRUE (f.pad (2).selected);
    EXPECT_FALSE (f.pad (0).selected);

    EXPECT_GT (f.peakOfNextBlock(), 0.01f); // the preview reaches the audio thread's next block
    EXPECT_EQ (f.processor.hitCount (2), hitsBefore + 1);
    releaseAt (*f.editor, f.centreOf (2));

    // The next tick flashes the pad that was hit.
    f.editor->runTimerTick();
    EXPECT_FLOAT_EQ (f.pad (2).flash, 1.0f);
    EXPECT_FLOAT_EQ (f.pad (1).flash, 0.0f);
    for (int tick = 0; tick < 10; ++tick)
        f.editor->runTimerTick();
    EXPECT_FLOAT_EQ (f.pad (2).flash, 0.0f);
}

TEST (Pads, APressOnTheMuteButtonMutesWithoutPlaying)
{
    ShownEditor f;
    auto& mute = f.pad (1).muteButton;
    const auto onMute = f.pad (1).getPosition() + mute.getBounds().getCentre();

    pressAt (*f.editor, onMute);
    releaseAt (*f.editor, onMute);

    EXPECT_TRUE (mute.getToggleState());
    EXPECT_GT (f.processor.state.getRawParameterValue ("snareMute")->load(), 0.5f);
    EXPECT_EQ (f.editor->getSelectedSound(), 0);
    EXPECT_LT (f.peakOfNextBlock(), 1e-6f);
}

TEST (Pads, AMutedPadIsWashedOutAndStillPlaysWhenPressed)
{
    ShownEditor f;
    auto& pad = f.pad (0);
    const auto normal = paintPad (pad);

    setParameter (f.processor, "kickMute", 1.0f); // as automation would
    ASSERT_TRUE (pad.muteButton.getToggleState());
    const auto muted = paintPad (pad);

    // The colour bar shows the washed-out colour; the name turns dim.
    const juce::Point<int> onBar (pad.getWidth() / 2, 8);
    EXPECT_TRUE (near (colourAt (normal, onBar), pad.colour)) << colourAt (normal, onBar).toString();
    EXPECT_TRUE (near (colourAt (muted, onBar), pad.colour.withSaturation (0.15f).darker (0.4f)))
        << colourAt (muted, onBar).toString();
    const juce::Rectangle<int> nameArea (8, 10, pad.getWidth() - 40, 34);
    EXPECT_GT (countPixelsNear (normal, nameArea, Palette::text, 10), 20);
    EXPECT_EQ (countPixelsNear (muted, nameArea, Palette::text, 10), 0);
    EXPECT_GT (countPixelsNear (muted, nameArea, Palette::textDim, 10), 20);

    // MIDI no longer plays it, the pad does.
    juce::AudioBuffer<float> block (f.processor.getTotalNumOutputChannels(), 512);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 120), 0);
    f.processor.processBlock (block, midi);
    EXPECT_LT (block.getMagnitude (0, 512), 1e-6f);

    pressAt (*f.editor, f.centreOf (0));
    releaseAt (*f.editor, f.centreOf (0));
    EXPECT_GT (f.peakOfNextBlock(), 0.01f);
}

TEST (Pads, OwnOutputBadgeSaysWhenTheHostHasTheBusOff)
{
    ShownEditor f;
    auto& pad = f.pad (1);
    EXPECT_EQ (countPixelsNear (paintPad (pad), badgeArea, pad.colour, 40), 0);

    setParameter (f.processor, "snareOwnOut", 1.0f);
    f.editor->runTimerTick();
    ASSERT_TRUE (pad.ownOut);
    ASSERT_TRUE (pad.outputLive);
    const auto live = paintPad (pad);
    EXPECT_GT (countPixelsNear (live, badgeArea, pad.colour, 40), 10); // "OWN OUT" in the sound's colour
    EXPECT_EQ (countPixelsNear (live, badgeArea, Palette::red, 40), 0);
    EXPECT_TRUE (f.editor->getOutputsButton().getToggleState());

    f.disableOwnOutputBus (1);
    f.editor->runTimerTick();
    ASSERT_TRUE (pad.ownOut);
    ASSERT_FALSE (pad.outputLive);
    const auto off = paintPad (pad);
    EXPECT_GT (countPixelsNear (off, badgeArea, Palette::red, 40), 10); // "OUT OFF IN DAW" in red
    EXPECT_EQ (countPixelsNear (off, learnTextTail, Palette::red, 40), 0);
}

TEST (Pads, InTheStandaloneAppAnOwnOutputSaysItPlaysOnMain)
{
    // The Standalone app runs with its extra outputs off (it has only the device's main pair).
    const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    ShownEditor f;
    auto& pad = f.pad (1);
    setParameter (f.processor, "snareOwnOut", 1.0f);
    f.disableOwnOutputBus (1);
    f.editor->runTimerTick();
    ASSERT_FALSE (pad.outputLive);

    const auto image = paintPad (pad);
    EXPECT_GT (countPixelsNear (image, badgeArea, pad.colour, 40), 10); // in the sound's colour
    EXPECT_EQ (countPixelsNear (image, badgeArea, Palette::red, 40), 0); // nothing is wrong
    saveAreaScreenshot (pad, pad.getLocalBounds(), "pad-standalone-own-out.png", 2.0f);

    // ... and it does play there.
    pressAt (*f.editor, f.centreOf (1));
    releaseAt (*f.editor, f.centreOf (1));
    EXPECT_GT (f.peakOfNextBlock(), 0.01f);

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
}

TEST (Pads, LearningReplacesTheOutputBadge)
{
    ShownEditor f;
    auto& pad = f.pad (1);
    setParameter (f.processor, "snareOwnOut", 1.0f);
    f.processor.setLearnTarget (1);
    f.editor->runTimerTick();
    ASSERT_TRUE (pad.learning);
    ASSERT_TRUE (pad.ownOut);

    const auto image = paintPad (pad);
    EXPECT_EQ (countPixelsNear (image, badgeArea, pad.colour, 40), 0); // no "OWN OUT"
    EXPECT_GT (countPixelsNear (image, learnTextTail, Palette::red, 40), 5); // the longer learning text
    EXPECT_GT (countPixelsNear (image, { 2, 30, 3, 20 }, Palette::red, 40), 10); // the red frame

    f.processor.setLearnTarget (-1);
    f.editor->runTimerTick();
    EXPECT_FALSE (pad.learning);
    EXPECT_GT (countPixelsNear (paintPad (pad), badgeArea, pad.colour, 40), 10);
}

TEST (Pads, AHitLightsTheBodyAndDarkensTheText)
{
    ShownEditor f;
    auto& pad = f.pad (0);
    const juce::Point<int> onBody (30, 50);
    EXPECT_TRUE (near (colourAt (paintPad (pad), onBody), Palette::panel.interpolatedWith (pad.colour, 0.08f)));

    f.processor.requestPreview (0);
    processBlock (f.processor);
    f.editor->runTimerTick();
    ASSERT_FLOAT_EQ (pad.flash, 1.0f);

    const auto lit = paintPad (pad);
    EXPECT_TRUE (near (colourAt (lit, onBody), Palette::panel.interpolatedWith (pad.colour, 0.53f)))
        << colourAt (lit, onBody).toString();
    const juce::Rectangle<int> nameArea (8, 10, pad.getWidth() - 40, 34);
    EXPECT_GT (countPixelsNear (lit, nameArea, Palette::background, 10), 20);
}

TEST (PadScreenshots, EveryState)
{
    ShownEditor f;
    auto& pad = f.pad (0);
    const auto shoot = [&pad] (const char* name) { thrumwell_test::saveScreenshot (pad, name, 2.0f); };

    shoot ("pad-selected.png");

    f.editor->selectSound (1);
    shoot ("pad-unselected.png");
    f.editor->selectSound (0);

    setParameter (f.processor, "kickMute", 1.0f);
    shoot ("pad-muted.png");
    setParameter (f.processor, "kickMute", 0.0f);

    f.processor.requestPreview (0);
    processBlock (f.processor);
    f.editor->runTimerTick();
    shoot ("pad-flashing.png");
    for (int tick = 0; tick < 10; ++tick)
        f.editor->runTimerTick();

    setParameter (f.processor, "kickOwnOut", 1.0f);
    f.editor->runTimerTick();
    shoot ("pad-own-out.png");

    f.disableOwnOutputBus (0);
    f.editor->runTimerTick();
    shoot ("pad-out-off-in-daw.png");

    f.processor.setLearnTarget (0);
    f.editor->runTimerTick();
    shoot ("pad-learning.png");

    f.processor.setLearnTarget (-1);
    f.processor.setKeysPad (0);
    f.editor->runTimerTick();
    thrumwell_test::saveScreenshot (*f.editor, "editor-window.png");
}
