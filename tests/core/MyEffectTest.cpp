// The effect base: names, clock, latency, layout, indexed parameters,
// changed flags, deferred work and the allocation-free audio step.
#include "AllocationCounter.h"
#include "MyPluginHostType.h"
#include "TestEffect.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// A millisecond clock the test sets by hand. It is handed to setMillisecondClock so that TickCount
// reads a time the test chooses.
std::atomic<double> fakeMs { 0.0 };
double fakeClock() { return fakeMs.load(); }

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Sets the host kind for the scope. The destructor puts back -1, no override, even when an
// assertion fails.
struct HostOverride
{
    explicit HostOverride (int kind) { MyPluginHostType::overrideCachedType (kind); }
    ~HostOverride() { MyPluginHostType::overrideCachedType (-1); }
};

// Runs one cleared stereo block of the given length, with no MIDI.
void block (TestEffect& e, int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    e.processBlock (buffer, midi);
}
} // namespace

TEST (MyEffect, PluginTypeAndHostNameFollowTheWrapperType)
{
    using P = juce::AudioProcessor;
    const struct
    {
        P::WrapperType type;
        const char* text;
        const char* name;
    } cases[] = {
        { P::wrapperType_Undefined, "Unknown", "Vokt Quarn" },
        { P::wrapperType_VST, "VST", "Vokt Quarn" },
        { P::wrapperType_VST3, "VST3", "Vokt Quarn" },
        { P::wrapperType_AudioUnit, "AudioUnit", "Vokt Quarn" },
        { P::wrapperType_AudioUnitv3, "AudioUnit v3", "Vokt Quarn" },
        { P::wrapperType_AAX, "AAX", "Vokt Quarn" },
        { P::wrapperType_Standalone, "StandAlone", "Vokt Selvo" },
        { P::wrapperType_Unity, "Unity", "Vokt Quarn" },
        { P::wrapperType_LV2, "Unknown", "Vokt Quarn" },
    };

    HostOverride host (MyPluginHostType::reaper);
    for (const auto& c : cases)
    {
        // The wrapper type is set just before this construction and reset right after, so only
        // this effect is built with it.
        P::setTypeOfNextNewPlugin (c.type);
        TestEffect e (8, false);
        P::setTypeOfNextNewPlugin (P::wrapperType_Undefined);

        SCOPED_TRACE (c.text);
        EXPECT_EQ (e.getPluginType(), c.text);
        EXPECT_EQ (e.getName(), c.name);
        // Standalone builds report no host name. Every other wrapper reports the description of
        // the overridden host.
        const juce::String expectedHost = c.type == P::wrapperType_Standalone
                                              ? juce::String()
                                              : juce::String (MyPluginHostType (MyPluginHostType::reaper).getHostDescription());
        EXPECT_EQ (e.getHostName(), expectedHost);
    }
}

TEST (MyEffect, LibraryAnswersAndDefaults)
{
    TestEffect e (8, false);
    EXPECT_EQ (e.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (e.acceptsMidi());
    EXPECT_FALSE (e.producesMidi());
    EXPECT_TRUE (e.hasEditor());
    EXPECT_EQ (e.getMyNumParameters(), 8);
    EXPECT_EQ (e.currentParameter.load(), -1);
    EXPECT_EQ (e.undoPosition, -1);
    EXPECT_FLOAT_EQ (e.alfa.load(), 1.0f);
    EXPECT_FLOAT_EQ (e.wrapperGain.load(), 1.0f);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ (e.superStates[c].load(), c);
    // The block-done event starts signalled, so a first wait returns at once.
    EXPECT_TRUE (e.blockDone.wait (0));

    e.setWrapperGain (0.8f);
    // After setWrapperGain (0.8f), the stored gain still reads 1.
    EXPECT_NEAR (e.wrapperGain.load(), 1.0f, 1e-4f);

    juce::AudioProcessor::TrackProperties properties;
    properties.name = "Drums";
    e.updateTrackProperties (properties);
    EXPECT_EQ (e.getTrackName(), "Drums");
}

TEST (MyEffect, BlockDoneIsAFlagWithBoundedWaits)
{
    // wait returns whether the event is signalled within the given milliseconds. reset clears it
    // and signal sets it.
    BlockDoneEvent event;
    EXPECT_TRUE (event.wait (0));
    event.reset();
    EXPECT_FALSE (event.wait (0));
    EXPECT_FALSE (event.wait (5));

    // A block that ends on another thread releases a waiter.
    std::thread audio ([&event] {
        juce::Thread::sleep (20);
        event.signal();
    });
    EXPECT_TRUE (event.wait (vokt_test::waitDeadlineMs));
    audio.join();

    // An unbounded wait is bounded all the same.
    event.reset();
    // A negative time returns false instead of blocking forever.
    EXPECT_FALSE (event.wait (-1.0));
}

TEST (MyEffect, TickClockFollowsAudioThenSystem)
{
    TestEffect e (8, false);
    e.setMillisecondClock (&fakeClock);

    // A block before prepareToPlay (sample rate 0) leaves the clock alone.
    fakeMs = 500.0;
    // With no sample rate, the block leaves ticks at 0. The system clock gives 60 ticks a second,
    // so 500 ms reads as 30.
    block (e, 512);
    EXPECT_EQ (e.ticks.load(), 0.0);
    EXPECT_DOUBLE_EQ (e.TickCount(), 30.0);
    EXPECT_FALSE (e.audioClock.load());

    // 48000 / 800 = 60 blocks a second, the same 60 ticks a second as the system clock.
    e.prepareToPlay (48000.0, 800);  // 800 samples = 1 tick

    const struct
    {
        int samples;  // -1: no block before the call
        double ms;
        double tick;
        bool audio;
        int64_t rebase;  // interpolationStartTick and lastAgitationTick afterwards, -1 unchanged
    } steps[] = {
        { -1, 1000.0, 60.0, false, -1 },
        { 800, 2000.0, 1.0, true, 1 },     // audio arrives: switch and rebase
        { -1, 3000.0, 1.0, true, -1 },     // no more blocks: the clock stands still
        { 800, 4000.0, 2.0, true, -1 },
        { 0, 5000.0, 300.0, false, 300 },  // an empty block: back to the system clock
        { -1, 6000.0, 360.0, false, -1 },
        { 800, 7000.0, 3.0, true, 3 },
    };

    int row = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (row++);
        // Set to -1 before each row, so a row's expected value shows whether that row rebased
        // them.
        e.interpolationStartTick = -1;
        e.lastAgitationTick = -1;
        fakeMs = s.ms;
        if (s.samples >= 0)
            block (e, s.samples);

        EXPECT_DOUBLE_EQ (e.TickCount(), s.tick);
        EXPECT_EQ (e.audioClock.load(), s.audio);
        EXPECT_EQ (e.interpolationStartTick.load(), s.rebase);
        EXPECT_EQ (e.lastAgitationTick.load(), s.rebase);
    }
    // Tick 3 at 60 ticks a second is 3 × 1000 / 60 = 50 ms.
    EXPECT_DOUBLE_EQ (e.MillisecondCount(), 3.0 * 1000.0 / 60.0);
    // Every block's samples are counted, the one before prepareToPlay included: 512 + 3 × 800. The
    // empty block adds nothing.
    EXPECT_EQ (e.sampleCounter.load(), 512 + 800 * 3);
}

TEST (MyEffect, LatencyFromFrameOverlapAndBlock)
{
    TestEffect e (8, false);
    const struct
    {
        int block, frame;
        float overlap;
        int extra, expected;
    } cases[] = {
        { 256, 1024, 0.75f, 0, 768 },
        { 512, 1024, 0.75f, 0, 1024 },
        { 2048, 1024, 0.75f, 0, 2048 },
        { 1024, 1024, 0.0f, 0, 0 },
        { 256, 1024, 0.75f, 100, 868 },
        { 0, 4096, 0.5f, 0, 4096 },
    };
    for (const auto& c : cases)
    {
        e.blockSize = c.block;
        e.updateLatency (c.frame, c.overlap, c.extra);
        EXPECT_EQ (e.getLatencySamples(), c.expected) << c.block << " " << c.frame;
    }
}

TEST (MyEffect, BlockSizeIsCappedAndIgnoredInOneHost)
{
    {
        TestEffect e (8, false);
        // Asking for 4096 stores 1024. latencyChanged is raised only when the stored size actually
        // changes, as the repeated 1024 shows.
        e.setBlockSize (4096);
        EXPECT_EQ (e.blockSize.load(), 1024);
        EXPECT_TRUE (e.latencyChanged.load());
        e.latencyChanged = false;
        e.setBlockSize (1024);
        EXPECT_FALSE (e.latencyChanged.load());
    }
    HostOverride host (MyPluginHostType::reaper);
    TestEffect e (8, false);
    e.setBlockSize (256);
    // In this host kind the block size stays 0 and no latency change is flagged.
    EXPECT_EQ (e.blockSize.load(), 0);
    EXPECT_FALSE (e.latencyChanged.load());
}

TEST (MyEffect, NonRealtimeHostsRunTheStepOnEveryBlock)
{
    HostOverride host (MyPluginHostType::adobeAudition);
    TestEffect e (8, false);
    e.prepareToPlay (44100.0, 64);
    EXPECT_TRUE (e.isNonRealtime());

    const int before = e.interpolationSteps.load();
    block (e, 1);
    block (e, 1);
    // For this non-realtime host, every block runs one interpolation step, even a one-sample
    // block.
    EXPECT_EQ (e.interpolationSteps.load() - before, 2);
    EXPECT_TRUE (e.offline.load());
}

TEST (MyEffect, SurroundOutputSlots)
{
    const struct
    {
        int outputs;
        std::vector<int> slotOfChannel;
    } cases[] = {
        { 1, { 0 } },
        { 2, { 0, 1 } },
        { 4, { 0, 1, 3, 4 } },
        { 5, { 0, 1, 3, 4, 2 } },
        { 6, { 0, 1, 2, 7, 3, 4 } },
        { 7, { 0 } },  // seven outputs: only channel 0 is mapped
        { 8, { 0, 1, 5, 6, 2, 7, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        TestEffect e (8, false);
        // Before allocateSurroundOut, no slot points anywhere.
        for (auto* slot : e.outputSlots)
            EXPECT_EQ (slot, nullptr);

        e.numOutputChannels = c.outputs;
        juce::AudioBuffer<float> buffer (c.outputs, 16);
        e.allocateSurroundOut (buffer);

        std::vector<bool> named (8, false);
        for (size_t ch = 0; ch < c.slotOfChannel.size(); ++ch)
        {
            EXPECT_EQ (e.outputSlots[c.slotOfChannel[ch]], buffer.getWritePointer ((int) ch)) << c.outputs;
            named[(size_t) c.slotOfChannel[ch]] = true;
        }
        for (int s = 0; s < 8; ++s)
        {
            if (! named[(size_t) s])
            {
                EXPECT_EQ (e.outputSlots[s], nullptr) << c.outputs << " slot " << s;
            }
        }
    }

    // A buffer with fewer channels than the layout maps only what exists.
    TestEffect e (8, false);
    e.numOutputChannels = 8;
    // The layout says eight channels but the buffer has two. Slots for channels the buffer lacks
    // stay null.
    juce::AudioBuffer<float> two (2, 16);
    e.allocateSurroundOut (two);
    EXPECT_EQ (e.outputSlots[1], two.getWritePointer (1));
    EXPECT_EQ (e.outputSlots[5], nullptr);
}

TEST (MyEffect, HostAndIndexedValuesAgreeAndAreClipped)
{
    TestEffect e (8, false);
    auto& params = e.getParameters();

    const struct
    {
        float in, stored;
    } cases[] = { { 0.25f, 0.25f }, { -1.0f, 0.0f }, { 2.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        e.setParameterNotifyingHost (1, c.in);
        EXPECT_FLOAT_EQ (e.getIndexedParameter (1), c.stored);
        EXPECT_FLOAT_EQ (params[1]->getValue(), c.stored);

        // The host-facing parameter object writes the same store as setParameterNotifyingHost,
        // with the same clipping to 0..1.
        params[0]->setValue (c.in);
        EXPECT_FLOAT_EQ (e.getIndexedParameter (0), c.stored);
    }

    // Non-finite values and bad indices are refused everywhere.
    e.setParameterNotifyingHost (1, 0.4f);
    // Counted before the bad values, so the equality below shows none of them reached the store.
    const int sets = e.setCount.load();
    for (float bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        e.setParameterNotifyingHost (1, bad);
        params[1]->setValue (bad);
        e.setIndexedParameter (1, bad);
    }
    e.setParameterNotifyingHost (-1, 0.5f);
    e.setParameterNotifyingHost (8, 0.5f);
    EXPECT_FLOAT_EQ (e.getIndexedParameter (1), 0.4f);
    EXPECT_EQ (e.setCount.load(), sets);
    // Refused calls also leave the touched parameter as it was.
    EXPECT_EQ (e.currentParameter.load(), 1);

    // The adapter: identifier, forwarding, text limit 64.
    auto* p = e.getVoktParameter (2);
    ASSERT_NE (p, nullptr);
    // The identifier is the parameter's index as text.
    EXPECT_EQ (p->getParameterID(), "2");
    EXPECT_EQ (p->getName (3), "Mode");
    EXPECT_TRUE (p->isDiscrete());
    EXPECT_EQ (p->getNumSteps(), 5);
    EXPECT_FALSE (p->isBoolean());
    EXPECT_FALSE (p->isAutomatable());
    p->getText (0.5f, 4);
    // Whatever length the host asks for, the adapter asks the effect for up to 64 characters.
    EXPECT_EQ (e.lastTextLength.load(), 64);
    EXPECT_EQ (p->agitationGroup.load(), -1);
    EXPECT_EQ (e.getVoktParameter (8), nullptr);
    EXPECT_EQ (e.getVoktParameter (-1), nullptr);
}

TEST (MyEffect, ChangedFlagsArePolledAndCleared)
{
    TestEffect e (8, false);

    // Created with the effect, all set.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (e.isParameterChanged (i));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE (e.isParameterChanged (i));
    EXPECT_FALSE (e.isParameterChanged (-1));
    EXPECT_FALSE (e.isParameterChanged (8));

    e.setParameterNotifyingHost (3, 1.0f);
    EXPECT_TRUE (e.isParameterChanged (3));
    EXPECT_FALSE (e.isParameterChanged (3));
    EXPECT_FALSE (e.isParameterChanged (2));

    e.initAllParameterChanged (true);
    EXPECT_TRUE (e.isParameterChanged (7));
    e.initAllParameterChanged (false);
    EXPECT_FALSE (e.isParameterChanged (0));

    // No interpolation: the exclusion flags stay as they are.
    e.setParameterNotifyingHost (1, 0.3f);
    // alfa 1 means no interpolation is running, so a set marks nothing as excluded.
    EXPECT_EQ (e.nonInterpolated[1].load(), 0);
    EXPECT_FALSE (e.nonInterpolatedPending.load());

    // During an interpolation the parameter leaves it.
    e.alfa = 0.5f;
    e.setParameterNotifyingHost (1, 0.2f);
    EXPECT_EQ (e.nonInterpolated[1].load(), 1);
    EXPECT_TRUE (e.nonInterpolatedPending.load());

    // A bulk set only raises the changed flag.
    e.isParameterChanged (2);
    e.bulkSet = true;
    e.setParameterNotifyingHost (2, 0.75f);
    e.bulkSet = false;
    EXPECT_TRUE (e.isParameterChanged (2));
    EXPECT_EQ (e.nonInterpolated[2].load(), 0);

    e.InitNonInterpolatedParameters();
    EXPECT_EQ (e.nonInterpolated[1].load(), 0);
    EXPECT_FALSE (e.nonInterpolatedPending.load());

    // Guards on the entry points.
    e.NonInterpolateParameter (-1, true);
    e.NonInterpolateParameter (8, true);
}

TEST (MyEffect, ResetStateSetsDefaults)
{
    TestEffect e (8, false);
    for (int i = 0; i < 8; ++i)
        e.setParameterNotifyingHost (i, 0.1f);
    e.resetStateInformation();
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (e.getIndexedParameter (i), e.defaultOf (i));
}

namespace
{
struct NamedEffect : TestEffect
{
    NamedEffect() : TestEffect (8, false) {}
    ~NamedEffect() override { stopThreads(); }
    // Every index reports the same name, so the test can try names on parameter 0 alone.
    juce::String getIndexedParameterName (int) override { return name; }
    juce::String name;
};
} // namespace

TEST (MyEffect, ParameterVisibilityByName)
{
    const struct
    {
        const char* name;
        bool visible;
    } cases[] = {
        { "Preset", false },       { " preset ", false },     { "Preset Mix", true },
        { "Super Slider", false }, { "SUPERSLIDER", false },  { "InterSpeed", false },
        { "LoadSpeed", false },    { "Load Speed", false },   { "Speed Agit 3", false },
        { "agitation", false },    { "Gain", true },          { "", true },
    };
    NamedEffect e;
    for (const auto& c : cases)
    {
        e.name = c.name;
        EXPECT_EQ (e.getParameterVisibility (0), c.visible) << c.name;
    }
}

namespace
{
struct DeferringEffect : TestEffect
{
    DeferringEffect() : TestEffect (8, true) {}
    ~DeferringEffect() override { stopThreads(); }
    void handleDeferredWork (int id) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        // Each handled id sets bit 1 << id, so the sum shows which ids ran, and how often.
        handled.fetch_add (1 << id);
    }
    std::atomic<int> handled { 0 };
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (MyEffect, WorkAskedOffTheMessageThreadRunsOnTheTimer)
{
    DeferringEffect e;

    e.runOnMessageThreadOrDefer (1);
    // Id 1 is bit 2, handled inside the call.
    EXPECT_EQ (e.handled.load(), 2);  // on the message thread: at once

    // From another thread the work is only queued. Id 3 is bit 8. Id 40 must never reach the
    // handler: the total ends as 2 + 8.
    std::thread other ([&e] { e.runOnMessageThreadOrDefer (3); e.runOnMessageThreadOrDefer (40); });
    other.join();
    EXPECT_TRUE (e.isDeferredWorkPending (3));
    EXPECT_EQ (e.handled.load(), 2);

    EXPECT_EVENTUALLY (! e.isDeferredWorkPending (3));
    EXPECT_EQ (e.handled.load(), 2 + 8);
}

TEST (MyEffect, EditorUpdateBecomesOneChangeMessage)
{
    TestEffect e (8, true);
    ChangeCounter counter;
    e.addChangeListener (&counter);

    // Two requests from another thread must collapse into a single change message.
    std::thread other ([&e] { e.updateEditor(); e.updateEditor(); });
    other.join();
    EXPECT_EVENTUALLY (counter.count > 0);
    pump (60);  // a fixed time: no second message may come
    EXPECT_EQ (counter.count, 1);
    EXPECT_FALSE (e.editorUpdatePending.load());
    e.removeChangeListener (&counter);
}

TEST (MyEffect, TimerStartsTheAgitatorOnlyAfterStartTimers)
{
    TestEffect e (8, false);
    pump (120);  // a fixed time: nothing may start it
    EXPECT_FALSE (e.agitator.isThreadRunning());

    e.startTimers();
    EXPECT_EVENTUALLY (e.agitator.isThreadRunning());

    // A stopped agitator is started again by the next tick.
    e.agitator.stopWithoutKilling();
    EXPECT_FALSE (e.agitator.isThreadRunning());
    EXPECT_EVENTUALLY (e.agitator.isThreadRunning());

    // After stopThreads nothing starts again.
    e.stopThreads();
    EXPECT_FALSE (e.agitator.isThreadRunning());
    pump (120);  // a fixed time: nothing may start it
    EXPECT_FALSE (e.agitator.isThreadRunning());
    EXPECT_FALSE (e.isTimerRunning());
}

namespace
{
struct CountingAgitation : TestEffect
{
    CountingAgitation() : TestEffect (8, false) {}
    ~CountingAgitation() override { stopThreads(); }
    // Counts agitation calls instead of agitating, so the test sees whether threadCallback chose
    // to agitate.
    void DoAgitation() override { ++agitations; }
    int agitations = 0;
};
} // namespace

TEST (MyEffect, ThreadCallbackAgitatesOnlyWhenOnAmplifiedAndNotInterpolating)
{
    const struct
    {
        bool on;
        float amplitude;
        float alfa;
        bool runs;
    } cases[] = {
        { true, 0.5f, 1.0f, true },
        { false, 0.5f, 1.0f, false },
        { true, 0.0f, 1.0f, false },
        { true, 0.5f, 0.5f, false },
    };
    for (const auto& c : cases)
    {
        CountingAgitation e;
        e.agitationOn = c.on;
        e.agitationAmplitudes[2] = c.amplitude;
        e.alfa = c.alfa;
        // A rate of 0 keeps alfa where the case put it while the step runs.
        e.interpolationRate = 0.0f;  // a running interpolation stays where it is
        const int before = e.interpolationSteps.load();
        e.threadCallback();
        // Every call runs exactly one interpolation step. Agitation runs only when it is on, group
        // 2 has amplitude and alfa is 1.
        EXPECT_EQ (e.interpolationSteps.load() - before, 1);
        EXPECT_EQ (e.agitations, c.runs ? 1 : 0);
    }
}

TEST (MyEffect, AudioStepAllocatesNothingAfterPrepare)
{
    for (int kind : { -1, (int) MyPluginHostType::adobeAudition })
    {
        HostOverride host (kind);
        TestEffect e (8, false);
        e.prepareToPlay (44100.0, 512);
        e.midiBindings[1].store ({ 1, 1, 7, 60, 0 });
        // Starts an interpolation, so the counted blocks include interpolation steps; offline,
        // those steps run on this thread.
        e.SetPreset (3, 0);  // an interpolation runs (offline: on this thread)

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        // Reserved up front so the counted blocks cannot grow the MIDI buffer.
        midi.ensureSize (256);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 20);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 30);
        // The first block may allocate, so it runs outside the counter.
        e.processBlock (buffer, midi);  // first block outside the count

        AllocationCounter count;
        for (int k = 0; k < 8; ++k)
        {
            e.processBlock (buffer, midi);
            e.processBlockBypassed (buffer, midi);
        }
        EXPECT_EQ (count.allocations(), 0u) << "host kind " << kind;
        // The bound CC of 100 gives 100/128.
        EXPECT_NEAR (e.getIndexedParameter (1), 100.0f / 128.0f, 1e-6f);
        EXPECT_FALSE (e.bypassed.load());
    }
}

TEST (MyEffect, MidiLearnInTheAudioStepAllocatesNothing)
{
    TestEffect e (8, false);
    e.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.ensureSize (64);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 21, 64), 5);
    e.processBlock (buffer, midi);  // first block outside the count

    e.setMidiBind (true);
    // Touches parameter 1 directly, so the learn happens inside the counted block.
    e.currentParameter.store (1);
    {
        AllocationCounter count;
        e.processBlock (buffer, midi);
        EXPECT_EQ (count.allocations(), 0u);
    }
    const auto learnt = e.midiBindings[1].load();
    EXPECT_EQ (learnt.type, 1);
    EXPECT_EQ (learnt.channel, 3);
    EXPECT_EQ (learnt.controller, 21);
    EXPECT_NEAR (e.getIndexedParameter (1), 0.5f, 1e-6f);
}

TEST (MyEffect, TempoChangeRecordedByTheAudioThreadIsAppliedOffIt)
{
    TestEffect e (8, true);
    e.syncTimingPending.store (true);
    // With the timers running, a pending tempo change is taken up off the audio thread.
    EXPECT_EVENTUALLY (! e.syncTimingPending.load());

    // The offline step on the audio thread leaves it to the agitator or the timer.
    e.stopThreads();
    e.syncTimingPending.store (true);
    // Called on this thread after stopThreads, as the offline step on the audio thread would be.
    // It leaves the pending change alone.
    e.threadCallback();
    EXPECT_TRUE (e.syncTimingPending.load());
}

namespace
{
// Overrides a virtual the agitator thread calls, but leaves stopping the
// threads to its base class: the fault the base destructor reports.
struct ForgetfulEffect : TestEffect
{
    ForgetfulEffect() : TestEffect (8, true) {}
    void DoAgitation() override {}
};

// Runs in the death test's child process. It exits with 0 and prints a line, so EXPECT_EXIT can
// tell a clean destruction from an abort.
void destroyRunningEffect (bool stopInMostDerived)
{
    auto* e = new ForgetfulEffect();
    vokt_test::waitUntil ([e] { return e->agitator.isThreadRunning(); });
    if (stopInMostDerived)
        e->stopThreads();
    delete e;
    std::fprintf (stderr, "destroyed cleanly\n");
    // Exits so the child never returns into the rest of the test program.
    std::exit (0);
}
} // namespace

TEST (MyEffectDeathTest, DestroyingAnEffectWhoseMostDerivedClassDidNotStopItsThreadsAborts)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer reports this fault itself, as the data race on the vptr it is";
#endif
    if (! MyEffect::checksThreadLifetime())
        GTEST_SKIP() << "this build leaves the check out (only debug and sanitizer builds compile it in)";
    // The threadsafe style starts the child as a fresh run of the program, as needed because the
    // effect's threads are running.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The parentheses are escaped because the expected message is a regular expression.
    EXPECT_DEATH (destroyRunningEffect (false), "call stopThreads\\(\\) first in the most derived destructor");
    EXPECT_EXIT (destroyRunningEffect (true), testing::ExitedWithCode (0), "destroyed cleanly");
}
