// The crunch engine across threads: the auxiliary reader replaced and the
// frame size changed while another thread renders, and parameters set from a
// host's automation thread. Runs under AddressSanitizer and ThreadSanitizer.
#include "ZuveruvaTestSupport.h"

#include "Utilities.h"

#include <gtest/gtest.h>

#include "TestFolders.h"

#include <atomic>
#include <thread>

using namespace zuveruva_test;

namespace
{
// Renders blocks on its own thread, as a host does, until stopped.
class RenderThread
{
public:
    // Holds the effect by reference, so the effect must outlive this object; the destructor's
    // stop() joins the worker before that reference can dangle.
    explicit RenderThread (Zuveruva& effect) : fx (effect)
    {
        // The thread starts in the constructor body, after every member has been initialised, so
        // run() never reads the atomics before they hold their starting values.
        worker = std::thread ([this] { run(); });
    }
    ~RenderThread() { stop(); }

    // A second call, such as the destructor's after an explicit stop, only stores false, because a
    // joined thread is no longer joinable.
    void stop()
    {
        running.store (false);
        if (worker.joinable())
            worker.join();
    }
    int blocks() const { return count.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        // Four channels of 512 samples are allocated once; later blocks only change the size
        // within this allocation.
        juce::AudioBuffer<float> buffer (4, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (running.load())
        {
            // nextInt (449) yields 0 to 448, so each block has 64 to 512 samples; 448 gives 512,
            // the prepared maximum. setSize with avoidReallocating keeps the first allocation.
            const int n = 64 + random.nextInt (449);
            buffer.setSize (4, n, false, false, true);
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            {
                // Processing under the effect's callback lock, as a host does, means nothing that
                // takes the same lock can run in the middle of a block.
                const juce::ScopedLock sl (fx.getCallbackLock());
                fx.processBlock (buffer, midi);
            }
            // Only the first two channels are checked for NaN or infinity. Once a bad sample is
            // seen, the flag stays false for the rest of the run.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite.store (false);
            count.fetch_add (1);
            // The pause leaves gaps in which other threads can take the callback lock.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    Zuveruva& fx;
    std::atomic<bool> running { true };
    std::atomic<int> count { 0 };
    std::atomic<bool> finite { true };
    std::thread worker;
};

struct Files
{
    ScopedTestFolder folder { "zuveruva-threads" };
    juce::File dir = folder.dir;
    juce::File a, b;
    Files()
    {
        dir.deleteRecursively();
        dir.createDirectory();
        a = writeWav (dir.getChildFile ("a.wav"), 2, 22050, 500.0);
        b = writeWav (dir.getChildFile ("b.wav"), 1, 22050, 900.0);
    }
    ~Files() { dir.deleteRecursively(); }
};

TEST (ZuveruvaThreads, ReaderSwapsAndFrameSizeChangesWhileRendering)
{
    Files files;
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 2, 512));
    fx.loadAuxFile (files.a.getFullPathName());
    fx.setIndexedParameter (Zuveruva::kPlay, 1.0f); // the file is the source

    RenderThread render (fx);
    for (int round = 0; round < 8; ++round)
    {
        // Even rounds load b and odd rounds load a. Since a is already loaded, round 0 is a real
        // change, every later round swaps again, and round 7 ends on a.
        fx.loadAuxFile ((round % 2 == 0 ? files.b : files.a).getFullPathName());
        // Bands steps through 3/11, 4/11, 5/11 and 6/11, so each round asks for a different value
        // from the one before.
        fx.setIndexedParameter (Zuveruva::kBands, (float) (round % 4 + 3) / 11.0f);
        // Rounds 0, 3 and 6 set 2/3 and the others set 1/3.
        fx.setIndexedParameter (Zuveruva::kAuxOn, round % 3 == 0 ? 2.0f / 3.0f : 1.0f / 3.0f);
        fx.setIndexedParameter (Zuveruva::kPlay, round % 2 == 0 ? 1.0f : 0.0f);
        fx.setIndexedParameter (Zuveruva::kLoop, round % 2 == 0 ? 1.0f : 0.0f);
        fx.setModTimePosition (0.1f);
        // Pumping the message loop lets the work the setters deferred run while the renderer keeps
        // going.
        pumpMessages (20);
    }
    // The renderer must finish more than eight blocks before it is stopped, so the swaps
    // overlapped real rendering.
    EXPECT_EVENTUALLY (render.blocks() > 8);
    render.stop();
    EXPECT_GT (render.blocks(), 8);
    EXPECT_TRUE (render.allFinite());
    // The last round loaded a, so a reader must remain.
    EXPECT_TRUE (fx.hasAuxReader());
}

TEST (ZuveruvaThreads, AutomationFromAnotherThreadIsAppliedOnTheMessageThread)
{
    Files files;
    Zuveruva fx;
    ASSERT_TRUE (prepare (fx, 2, 2, 512));
    fx.loadAuxFile (files.a.getFullPathName());

    RenderThread render (fx);
    std::atomic<bool> done { false };
    // The setters run here, off the message thread, as a host's automation thread would call them:
    // 200 calls, each followed by a 300 microsecond pause.
    std::thread automation ([&] {
        juce::Random random (99);
        for (int k = 0; k < 200; ++k)
        {
            // nextInt (8) gives 0 to 7, and 7 falls to the default branch, which sets Amplitude.
            const int choice = random.nextInt (8);
            const float v = random.nextFloat();
            switch (choice)
            {
                // Scaling by 0.7 keeps Bands below 0.7.
                case 0: fx.setIndexedParameter (Zuveruva::kBands, v * 0.7f); break;
                case 1: fx.setIndexedParameter (Zuveruva::kLoop, v); break;
                case 2: fx.setIndexedParameter (Zuveruva::kLoopBegin, v * 0.5f); break;
                case 3: fx.setIndexedParameter (Zuveruva::kPlay, v); break;
                case 4: fx.setIndexedParameter (Zuveruva::kSync, v); break;
                case 5: fx.setIndexedParameter (Zuveruva::kAuxOn, v * 0.7f); break; // never "Load File"
                case 6: fx.setIndexedParameter (Zuveruva::kMix, v); break;
                default: fx.setIndexedParameter (Zuveruva::kAmplitude, v); break;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
        done.store (true);
    });
    // The main thread acts as the message thread and pumps until the automation thread finishes,
    // so deferred work is applied while values keep arriving.
    while (! done.load())
        pumpMessages (10);
    automation.join();
    render.stop();
    // After both threads stop, every one of the eight deferred-work slots must drain; a slot left
    // pending would mean a value was never applied.
    EXPECT_EVENTUALLY ([&] {  // the last deferred work
        for (int work = 0; work < 8; ++work)
            if (fx.isDeferredWorkPending (work))
                return false;
        return true;
    }());

    EXPECT_TRUE (render.allFinite());
    for (int work = 0; work < 8; ++work)
        EXPECT_FALSE (fx.isDeferredWorkPending (work)) << work;
    // The frame size follows the last Bands value that was applied.
    EXPECT_EQ (fx.getFrameSize(), (int64_t) 1 << (FloatToIndexPopup (fx.getIndexedParameter (Zuveruva::kBands), 12) + 2));
}
} // namespace
