#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
    /** A top-level window holding the plug-in's editor, as a DAW shows it. */
    struct HostWindow : juce::DocumentWindow
    {
        explicit HostWindow (juce::AudioProcessorEditor* editor)
            : juce::DocumentWindow ("Thrumwell", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (false);
            setTitleBarHeight (0);
            setContentOwned (editor, true);
            setTopLeftPosition (20, 20);
            setVisible (true);
        }
    };
} // namespace

TEST (Vst3Host, OpensTheEditorThroughTheWrapperClosesAndReopensIt)
{
    auto plugin = HostedPlugin::load (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr) << "round " << round;
        EXPECT_EQ (plugin->getActiveEditor(), editor);

        {
            HostWindow window (editor);
            pumpMessages (400);

            // The plug-in's view reports the window's logical size to the host's frame.
            EXPECT_EQ (editor->getWidth(), 1100) << "round " << round;
            EXPECT_EQ (editor->getHeight(), 700) << "round " << round;
            EXPECT_TRUE (editor->isShowing());
        }

        pumpMessages (100);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    // Playing with the editor gone, then destroying the plug-in.
    plugin->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();
    plugin.reset();
    pumpMessages (50);
}

TEST (Vst3Host, OpensTheEditorAtTheRememberedZoom)
{
    // The plug-in's own settings file, in the test's temporary home.
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Varnhollow/Thrumwell/EditorSettings.xml");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<EDITOR zoom=\"150\"/>"));

    auto plugin = HostedPlugin::load (44100.0, 256);
    ASSERT_NE (plugin, nullptr);

    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    {
        HostWindow window (editor);
        pumpMessages (400);

        // The host's frame takes the zoomed size from the plug-in's view.
        EXPECT_EQ (editor->getWidth(), 1650);
        EXPECT_EQ (editor->getHeight(), 1050);
    }

    pumpMessages (100);
    plugin.reset();
    settings.deleteFile();
}
