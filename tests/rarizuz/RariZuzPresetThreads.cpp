// Preset work of the spectral delay on the message thread (recall, save,
// reset, paste, super slider, state loads) while another thread runs the
// agitator's interpolation step and a third renders (run under
// AddressSanitizer and ThreadSanitizer).
#include "RariZuz.h"
#include "RariZuzRenderThread.h"
#include "RariZuzStateCheck.h"
#include "Utilities.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{
// Simulated time in milliseconds, read by the engine through sharedClock and advanced only by the
// stepper thread. It is atomic because the stepper writes it while the engine reads it from other
// threads.
std::atomic<double> sharedClockMs { 1000.0 };
double sharedClock() { return sharedClockMs.load(); }
} // namespace

TEST (RariZuzPresetThreads, PresetWorkWhileTheStepAndTheAudioRun)
{
    SetUtilSampleRate (44100);
    juce::MemoryBlock chunk;
    {
        // This engine exists only to produce a saved state for the loop below to load. It has gain
        // 0.3, bar 4 active and slot 6 stored with action 1, the save action.
        RariZuz source;
        source.setIndexedParameter (RariZuz::pGain, 0.3f);
        source.setIndexedParameter (RariZuz::pActive + 3, 1.0f);
        source.SetPreset (6, 1);
        source.getStateInformation (chunk);
    }

    RariZuz e;
    // The recall timing follows this clock instead of wall time, so an interpolation advances only
    // when the stepper moves the clock on.
    e.setMillisecondClock (sharedClock);
    e.prepareToPlay (44100.0, 256);
    float quick = 0.0f;
    // At 0.2 s per recall and 5 ms per stepper pass, a recall takes about 40 passes, so many
    // recalls finish and restart while the loop runs.
    InterSpeedStrToFloat ("0.2", &quick);
    e.setIndexedParameter (RariZuz::pInterSpeed, quick);
    e.setIndexedParameter (RariZuz::pActive + 1, 1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> steps { 0 };
    rarizuz_test::RenderThread renderer (e);

    std::thread stepper ([&] {
        while (running.load())
        {
            // The stepper follows the same order as Presets::step: it moves the clock first, then
            // runs one agitator step.
            sharedClockMs.store (sharedClockMs.load() + 5.0);
            e.threadCallback();
            steps.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    std::mt19937 rng (7);
    for (int i = 0; i < 300; ++i)
    {
        const int slot = (int) (rng() % 16);
        // Cases 0 and 1 recall the slot, with action 3 one time in four. Case 2 saves, case 3
        // resets, case 4 pastes the text of the slot three ahead, and case 7 loads the saved chunk
        // on every fourth iteration, otherwise it moves the gain.
        switch (rng() % 8)
        {
            case 0:
            case 1: e.SetPreset (slot, rng() % 4 == 0 ? 3 : 0); break;
            case 2: e.SetPreset (slot, 1); break;
            case 3: e.SetPreset (slot, 2); break;
            case 4:
            {
                juce::String text = e.getPresetString ((slot + 3) % 16);
                e.setPresetString (slot, text);
                break;
            }
            // Dividing by 999 spreads 0..999 over 0..1 inclusive, so both ends of the slider are
            // reached.
            case 5: e.setIndexedParameter (RariZuz::pSuperSlider, (float) (rng() % 1000) / 999.0f); break;
            case 6: e.StopInterpolation(); break;
            default:
                if (i % 4 == 0)
                    e.setStateInformation (chunk.getData(), (int) chunk.getSize());
                else
                    e.setIndexedParameter (RariZuz::pGain, (float) (rng() % 100) / 99.0f);
                break;
        }
        // This thread plays the message thread, so the timer work runs here between the edits.
        if (rng() % 4 == 0)
            e.timerCallback();
        std::this_thread::sleep_for (std::chrono::microseconds (rng() % 1500));
    }

    // The test waits until the renderer and the stepper have each done some work, so the checks
    // below cannot fail just because the loop ended first.
    EXPECT_EVENTUALLY (renderer.blocks() > 0 && steps.load() > 0);
    running.store (false);
    renderer.stop();
    stepper.join();

    EXPECT_GT (renderer.blocks(), 0);
    EXPECT_GT (steps.load(), 0);
    EXPECT_EQ (renderer.badSamples(), 0);
    // Stopping any recall still running lets the final check see settled values.
    e.StopInterpolation();
    EXPECT_EQ (rarizuz_check::engineProblem (e), "");
}
