/*
 * Connects the value bubble to the slider and the mouse. Each constructor styles the bubble and
 * makes it a listener of its own slider, so any value change repaints the bubble's text. Entering
 * the slider adds the bubble to the top-level component, places it and fades it in; leaving fades
 * it out and takes it off that parent again. The bubble keeps a reference to the slider that owns
 * it and takes itself off the slider's listeners when it is destroyed.
 */
#include "FadeinPopupSlider.h"

namespace vellumor
{

FadeinPopupSlider::NumberPopup::NumberPopup (juce::Slider& ownerSlider)
    : owner (ownerSlider)
{
}

FadeinPopupSlider::NumberPopup::~NumberPopup()
{
    // The bubble is a member of the slider, and members are destroyed before the base class, so
    // the juce::Slider part is still alive here when the listener is taken off.
    owner.removeListener (this);
}

void FadeinPopupSlider::NumberPopup::fadeIn()
{
    animator.fadeIn (this, fadeMilliseconds);
}

void FadeinPopupSlider::NumberPopup::fadeOut()
{
    animator.fadeOut (this, fadeMilliseconds);
}

void FadeinPopupSlider::NumberPopup::getContentSize (int& width, int& height)
{
    width = contentWidth;
    height = contentHeight;
}

void FadeinPopupSlider::NumberPopup::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::whitesmoke);
    g.drawFittedText (owner.getTextFromValue (owner.getValue()), 0, 0, width, height,
                      juce::Justification::centred, 1, 0.0f);
}

void FadeinPopupSlider::NumberPopup::sliderValueChanged (juce::Slider*)
{
    repaint();
}

FadeinPopupSlider::FadeinPopupSlider()
    : popup (*this)
{
    setUpPopup();
}

FadeinPopupSlider::FadeinPopupSlider (const juce::String& name)
    : juce::Slider (name), popup (*this)
{
    setUpPopup();
}

FadeinPopupSlider::FadeinPopupSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition), popup (*this)
{
    setUpPopup();
}

void FadeinPopupSlider::setUpPopup()
{
    popup.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (69, 64, 73));
    popup.setColour (juce::BubbleComponent::outlineColourId, juce::Colours::white);
    popup.setAllowedPlacement (juce::BubbleComponent::left);
    addListener (&popup);
}

void FadeinPopupSlider::mouseEnter (const juce::MouseEvent&)
{
    auto* topLevel = getTopLevelComponent();
    topLevel->addChildComponent (popup);
    // Placement is limited to the slider's left in setUpPopup; the bubble sits 15 units from the
    // slider with a 10-unit arrow.
    popup.setPosition (this, NumberPopup::distanceFromTarget, NumberPopup::arrowLength);
    popup.fadeIn();
}

void FadeinPopupSlider::mouseExit (const juce::MouseEvent&)
{
    popup.fadeOut();
    if (auto* parent = popup.getParentComponent())
        parent->removeChildComponent (&popup);
}

} // namespace vellumor
