/*
 * Holds the chain's LinearSmoother to JUCE's linear SmoothedValue with exact float equality, over
 * four ramp lengths and 300 rounds of random targets and stretches. The Random seed of 41 makes
 * each run repeat the same sequence.
 */
#include <gtest/gtest.h>

#include "LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The chain's ramps must step exactly as JUCE's linear SmoothedValue does, whether a stretch is
// taken value by value, written at once or skipped over.
TEST (LinearSmoother, StepsAsJucesLinearSmoothedValue)
{
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> theirs;
    LinearSmoother ours;
    juce::Random random (41);

    // Compares current value, target and smoothing state after every change.
    const auto same = [&] (const char* where)
    {
        ASSERT_EQ (ours.getCurrentValue(), theirs.getCurrentValue()) << where;
        ASSERT_EQ (ours.getTargetValue(), theirs.getTargetValue()) << where;
        ASSERT_EQ (ours.isSmoothing(), theirs.isSmoothing()) << where;
    };

    // At 48 kHz 0.0001 s is 4.8 samples, taken as 4 steps; 0 disables smoothing.
    for (const auto ramp : { 0.0, 0.0001, 0.02, 0.05 }) // 0, 4, 960 and 2400 steps at 48 kHz
    {
        ours.reset (48000.0, ramp);
        theirs.reset (48000.0, ramp);
        ours.setCurrentAndTargetValue (0.3f);
        theirs.setCurrentAndTargetValue (0.3f);
        for (int round = 0; round < 300; ++round)
        {
            if (random.nextInt (3) == 0)
            {
                const auto target = random.nextFloat() * 4.0f - 2.0f;
                ours.setTargetValue (target);
                theirs.setTargetValue (target);
                same ("after a new target");
            }
            // n runs from 0 to 199, so it fits the 200-value arrays and includes empty stretches.
            const auto n = random.nextInt (200);
            float got[200], expected[200];
            // The stretch is consumed by a block fill, by a skip, or value by value, chosen at
            // random.
            switch (random.nextInt (3))
            {
                case 0:
                    ours.fill (got, n);
                    for (int i = 0; i < n; ++i)
                    {
                        expected[i] = theirs.getNextValue();
                        ASSERT_EQ (got[i], expected[i]) << "fill of " << n << " at " << i;
                    }
                    break;
                case 1:
                    // Ours skips n steps at once while JUCE's is stepped n times, and they must
                    // land on the same value.
                    ours.advance (n);
                    for (int i = 0; i < n; ++i)
                        theirs.getNextValue();
                    break;
                default:
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (ours.getNextValue(), theirs.getNextValue());
                    break;
            }
            same ("after a stretch");
        }
    }
}
