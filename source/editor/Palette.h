#pragma once

#include <juce_graphics/juce_graphics.h>

/** The eleven colours every window of the plug-in paints with. */
namespace Palette
{
    inline const juce::Colour background { 0xff14161b };
    inline const juce::Colour panel { 0xff1c1f26 };
    inline const juce::Colour control { 0xff252932 };
    inline const juce::Colour surface { 0xff2b303a };
    inline const juce::Colour outline { 0xff3a404c };
    inline const juce::Colour textDim { 0xff8a93a3 };
    inline const juce::Colour text { 0xffe6e9ef };
    inline const juce::Colour red { 0xffff6b6b };
    inline const juce::Colour violet { 0xffb08cff };
    inline const juce::Colour pink { 0xffff5e8a };
    inline const juce::Colour cyan { 0xff39c6f4 };
} // namespace Palette
