/*
 * Drives components from tests and reads back what they draw. Mouse input goes in through the
 * window's peer, which a component has once showOnDesktop() has run, so that call comes before
 * pressAt() and releaseAt(). The image helpers compare rendered pixels by colour channel, and the
 * processor helpers need no window at all.
 */
#include "ComponentTestSupport.h"

namespace editor_test
{
    void showOnDesktop (juce::Component& component)
    {
        component.setVisible (true);
        component.addToDesktop (0);
    }

    namespace
    {
        // Sends the pointer's state, not a press or release as such: JUCE compares `mods` with the
        // buttons it last saw and derives the mouseDown or mouseUp from the difference.
        void mouseAt (juce::Component& topLevel, juce::Point<int> position, juce::ModifierKeys mods)
        {
            auto* peer = topLevel.getPeer();
            jassert (peer != nullptr);
            if (peer == nullptr)
                return;

            const auto inPeer = peer->globalToLocal (topLevel.localPointToGlobal (position.toFloat()));
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        }
    } // namespace

    void pressAt (juce::Component& topLevel, juce::Point<int> position)
    {
        mouseAt (topLevel, position, {}); // move there first, as a real pointer does
        mouseAt (topLevel, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    // The same event as a plain move; it becomes a mouseUp only if the button was down before, so
    // it pairs with pressAt().
    void releaseAt (juce::Component& topLevel, juce::Point<int> position) { mouseAt (topLevel, position, {}); }

    // Both points are in the component's own coordinates. The event is only built here, and the
    // caller hands it to a mouse method.
    juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, now, from, now, 1, true);
    }

    // Alpha is ignored, so transparent black and opaque black count as equal.
    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
               && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
               && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int count = 0;
        // Outside the image getPixelAt() gives transparent black, which near() would count as a
        // match for dark colours.
        const auto clipped = area.getIntersection (image.getBounds());
        for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
            for (int x = clipped.getX(); x < clipped.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, tolerance))
                    ++count;
        return count;
    }

    juce::Colour colourAt (const juce::Image& image, juce::Point<int> centre)
    {
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                // Keep the centre at least a pixel from the edge: outside pixels read as black and
                // darken the mean.
                const auto c = image.getPixelAt (centre.x + dx, centre.y + dy);
                r += c.getRed();
                g += c.getGreen();
                b += c.getBlue();
                ++n;
            }
        return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
    }

    void saveAreaScreenshot (juce::Component& component, juce::Rectangle<int> area, const juce::String& fileName,
                             float scale)
    {
        const auto image = component.createComponentSnapshot (area, true, scale);
        const juce::File folder (THRUMWELL_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        // FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }

    void setParameter (KitProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.state.getParameter (id);
        jassert (parameter != nullptr);
        // The call takes 0..1, so the real value goes through the parameter's range first: 25 in a
        // linear 0..100 range is sent as 0.25.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::AudioBuffer<float> processBlock (KitProcessor& processor, int numSamples)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), numSamples);
        // A new AudioBuffer holds undefined samples.
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer;
    }
} // namespace editor_test
