#include "HostedPlugin.h"
#include "X11Window.h"

#include <gtest/gtest.h>

namespace juce
{
    // The Linux message loop's own step (the host program has no modal loops).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    int red (long colour) { return (int) ((colour >> 16) & 0xff); }

    float peakOfNextBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 512);
    }
} // namespace

TEST (Vst3HostEditor, APadPressedInThePluginWindowPlaysInTheNextBlockAndFlashes)
{
    auto plugin = HostedPlugin::load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 700);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The plug-in opens its own window inside the host's and paints it.
    unsigned long window = 0;
    for (int attempt = 0; attempt < 100 && window == 0; ++attempt)
    {
        pumpMessages (50);
        if (auto* peer = editor->getPeer())
            window = x11_test::findWindowOfSize ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                                 1100, 700);
    }
    ASSERT_NE (window, 0ul);
    pumpMessages (500);

    // A spot of the Kick pad's body, left of its texts.
    const auto kickBody = [window] { return x11_test::meanColour (window, 26, 108, 8, 8); };
    const auto resting = kickBody();
    ASSERT_GE (resting, 0);
    EXPECT_LT (peakOfNextBlock (*plugin), 1e-6f);

    ASSERT_TRUE (x11_test::sendButton (window, 70, 100, true));
    pumpMessages (100);
    EXPECT_GT (peakOfNextBlock (*plugin), 0.01f); // the preview is in the next block
    ASSERT_TRUE (x11_test::sendButton (window, 70, 100, false));

    // The editor's next timer tick lights the pad; it fades over a third of a second.
    auto brightest = resting;
    for (int attempt = 0; attempt < 100 && red (brightest) < red (resting) + 40; ++attempt)
    {
        pumpMessages (10);
        const auto now = kickBody();
        if (red (now) > red (brightest))
            brightest = now;
    }
    EXPECT_GT (red (brightest), red (resting) + 40) << std::hex << resting << " " << brightest;

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    plugin->releaseResources();
}
