#include "KitEditorDragTile.h"

KitEditor::DragTile::DragTile (std::function<juce::File()> provider)
    : fileProvider (std::move (provider))
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

KitEditor::DragTile::~DragTile() = default;

void KitEditor::DragTile::mouseEnter (const juce::MouseEvent&) { repaint(); }
void KitEditor::DragTile::mouseExit (const juce::MouseEvent&) { repaint(); }

void KitEditor::DragTile::mouseDrag (const juce::MouseEvent& e)
{
    // A click that wobbles a little is not a drag; rendering only starts past 6 px.
    if (dragging || e.getDistanceFromDragStart() < 6 || ! fileProvider)
        return;

    const auto file = fileProvider();
    if (! file.existsAsFile())
        return; // the status line says why; the next movement tries again

    dragging = true;
    juce::DragAndDropContainer::performExternalDragDropOfFiles (
        { file.getFullPathName() }, false, this,
        [safeThis = juce::Component::SafePointer<DragTile> (this)]
        {
            if (safeThis != nullptr)
                safeThis->dragging = false;
        });
}

void KitEditor::DragTile::mouseUp (const juce::MouseEvent&) { dragging = false; }

void KitEditor::DragTile::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);

    g.setColour (colour.withAlpha (isMouseOver() ? 0.16f : 0.08f));
    g.fillRoundedRectangle (r, 6.0f);

    juce::Path outline;
    outline.addRoundedRectangle (r, 6.0f);
    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    juce::PathStrokeType (1.3f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (colour);
    g.fillPath (dashed);

    g.setColour (Palette::text);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("Drag " + soundName, r.withHeight (0.55f * r.getHeight()), juce::Justification::centredBottom, true);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText (subtitle, r.withTrimmedTop (0.58f * r.getHeight()), juce::Justification::centredTop, true);
}
