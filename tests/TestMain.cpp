#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's parameter state runs timers, so the tests run with the
// framework's message manager set up, as in a host.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
