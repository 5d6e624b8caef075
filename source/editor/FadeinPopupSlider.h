#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

// A slider that shows its value text in a speech bubble to its left while the
// mouse is over it; the bubble fades in on arrival and out on departure.
class FadeinPopupSlider : public juce::Slider
{
public:
    class NumberPopup : public juce::BubbleComponent,
                        public juce::Slider::Listener
    {
    public:
        static constexpr int contentWidth = 69;
        static constexpr int contentHeight = 25;
        static constexpr int distanceFromTarget = 15;
        static constexpr int arrowLength = 10;
        static constexpr int fadeMilliseconds = 200;

        explicit NumberPopup (juce::Slider& ownerSlider);
        ~NumberPopup() override;

        void fadeIn();
        void fadeOut();

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics& g, int width, int height) override;
        void sliderValueChanged (juce::Slider* slider) override;

    private:
        juce::ComponentAnimator animator;
        juce::Slider& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

    FadeinPopupSlider();
    explicit FadeinPopupSlider (const juce::String& name);
    FadeinPopupSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    const NumberPopup& getPopup() const noexcept { return popup; }

private:
    void setUpPopup();

    NumberPopup popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeinPopupSlider)
};

} // namespace vellumor
