#pragma once

#include "Lv2Turtle.h"

/** The help text and group of every parameter's control port, from the kit definition: the
    tooltips of the controls on the kit's pages and the shared page, texts for the Living
    targets, mutes and own outputs built from their sounds' names, and one port group per page. */
namespace KitPortDocs
{
    std::function<Lv2Turtle::PortDocs (const juce::AudioProcessorParameter&)> make (juce::AudioProcessor& processor);
} // namespace KitPortDocs
