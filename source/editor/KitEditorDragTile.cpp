#include "KitEditorDragTile.h"

// A plain stand-in of the drag tile: it shows the sound and drags nothing yet.

KitEditor::DragTile::DragTile (std::function<juce::File()> provider)
    : fileProvider (std::move (provider))
{}

KitEditor::DragTile::~DragTile() = default;

void KitEditor::DragTile::mouseEnter (const juce::MouseEvent&) { repaint(); }
void KitEditor::DragTile::mouseExit (const juce::MouseEvent&) { repaint(); }
void KitEditor::DragTile::mouseDrag (const juce::MouseEvent&) {}
void KitEditor::DragTile::mouseUp (const juce::MouseEvent&) { dragging = false; }

void KitEditor::DragTile::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (colour.withAlpha (0.08f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (Palette::text);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("Drag " + soundName, r, juce::Justification::centred, true);
}
