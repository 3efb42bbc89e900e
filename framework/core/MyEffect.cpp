// MyEffect: construction, threads, the base audio step, clocks, latency,
// channel layout, names and the indexed-parameter frame.
#include "MyEffect.h"

#include "MyPluginHostType.h"
#include "Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
// The clock systemTicks() uses when none was set with setMillisecondClock.
double defaultMilliseconds()
{
    return (double) juce::Time::getMillisecondCounter();
}

bool isMessageThread() noexcept
{
    // With no MessageManager, no thread counts as the message thread, so callers take their
    // off-thread path.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

//==============================================================================
MidiBindingRecord MidiBinding::load() const noexcept
{
    // Each field is read on its own, so a store running at the same time can give a record that
    // mixes old and new fields.
    return { type.load(), channel.load(), controller.load(), note.load(), spare.load() };
}

void MidiBinding::store (const MidiBindingRecord& r) noexcept
{
    // Field by field, with the same mixing a concurrent load() may see.
    type.store (r.type);
    channel.store (r.channel);
    controller.store (r.controller);
    note.store (r.note);
    spare.store (r.spare);
}

//==============================================================================
bool BlockDoneEvent::wait (double timeoutMs) const noexcept
{
    // A negative timeout means the class's own limit, maxWaitMs.
    const double limit = timeoutMs < 0.0 ? maxWaitMs : timeoutMs;
    const double start = juce::Time::getMillisecondCounterHiRes();
    // Polls once per millisecond: true as soon as the flag is up, false once the limit has passed
    // (a 5 ms timeout gives up after about five sleeps).
    while (! done.load (std::memory_order_acquire))
    {
        if (juce::Time::getMillisecondCounterHiRes() - start >= limit)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

//==============================================================================
MyEffect::MyEffect (const juce::AudioProcessor::BusesProperties& buses)
    : juce::AudioProcessor (buses),
      CodecOSCReceiver (this)
{
    agitator.owner.store (this);
    // The host detection reads the executable's path (allocates, may touch
    // the file system): run it here, on the message thread, so that the
    // audio thread's first getHostType() only reads the cached kind.
    MyPluginHostType::getCachedType();
    blockDone.signal();
    // Paired with removePlugin in the destructor.
    pluginManager->addPlugin (this);
    undoPosition = -1;
    midiCollector.reset (midiSampleRate);
    collectorBuffer.ensureSize (2048);
    applyingAgitation.store (false);
    blockSize.store (0);
    oscHighlight.store (false);
    wrapperGain.store (1.0f);
}

#if VOKT_CHECK_THREAD_LIFETIME || JUCE_DEBUG
 // The lifetime check is on in debug builds, or when VOKT_CHECK_THREAD_LIFETIME is set.
 #define VOKT_THREAD_LIFETIME_CHECK 1
#else
 #define VOKT_THREAD_LIFETIME_CHECK 0
#endif

bool MyEffect::checksThreadLifetime() noexcept
{
    return VOKT_THREAD_LIFETIME_CHECK != 0;
}

MyEffect::~MyEffect()
{
#if VOKT_THREAD_LIFETIME_CHECK
    // The timer and the agitator call virtual functions of the most derived
    // class: that class must stop them before its own members go.
    const auto* running = typeSeenRunning.load();
    const auto* stopper = typeThatStopped.load();
    // Aborts when a type was seen running but nobody stopped it, or when the type that stopped it
    // differs from the one that ran (a base destructor stopped it after the derived members were
    // gone).
    if (running != nullptr && (stopper == nullptr || *stopper != *running))
    {
        std::fprintf (stderr, "MyEffect: an effect of type %s was destroyed while its timer and agitator "
                              "thread could still call into it: call stopThreads() first in the most "
                              "derived destructor (%s)\n",
                      running->name(), stopper != nullptr ? "stopped by a base class" : "never stopped");
        std::fflush (stderr);
        std::abort();
    }
#endif
    // stopThreads is called again here; compare_exchange in it keeps the first type that stopped.
    stopThreads();
    undoHistory.clear();
    pluginManager->removePlugin (this);
}

//==============================================================================
// Lifetime, threads and deferred work

void MyEffect::allocateParameterTables()
{
    // The tables are built once: a later change in the parameter count is not reflected, and the
    // jmin in readers skips the extra parameters.
    if (tableSize.load (std::memory_order_acquire) > 0)
        return;

    const int n = getParameters().size();
    // With no parameters tableSize stays 0, and every indexed access below is guarded by it.
    if (n <= 0)
        return;

    changedFlags.reset (new std::atomic<uint8_t>[(size_t) n]);
    nonInterpolated.reset (new std::atomic<uint8_t>[(size_t) n]);
    highlightInfo.reset (new HighlightSlot[(size_t) n]);
    midiBindings.reset (new MidiBinding[(size_t) n]);
    pendingSyncValues.reset (new std::atomic<float>[(size_t) n]);
    hostValues.reset (new std::atomic<float>[(size_t) n]);
    // Room for one node per parameter in every agitation group, so that an
    // agitation set from any thread (a host's, a state restored there) is
    // stored without allocating.
    for (auto& list : agitationLists)
        list.reserve ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        // Every parameter starts out marked changed, so the first readers of isParameterChanged
        // see all of them once.
        changedFlags[(size_t) i].store (1);
        nonInterpolated[(size_t) i].store (0);
        midiBindings[(size_t) i].type.store (0);
        // NaN means no value yet: it never compares equal, so the first notifyHostOfChangedValues
        // sends every finite parameter.
        pendingSyncValues[(size_t) i].store (std::numeric_limits<float>::quiet_NaN());
        hostValues[(size_t) i].store (std::numeric_limits<float>::quiet_NaN());
    }

    // Published only after all tables are filled; readers acquire tableSize before they index.
    tableSize.store (n, std::memory_order_release);
}

void MyEffect::startTimers()
{
    allocateParameterTables();
    // Starts only on the message thread, only before stopThreads, and only once, because
    // timersStarted is exchanged to true.
    if (isMessageThread() && ! threadsStopped.load() && ! timersStarted.exchange (true))
        startTimer (50);
}

void MyEffect::startTimersOnceBuilt()
{
    allocateParameterTables();
    // The same as startTimers but without the message-thread check.
    if (! threadsStopped.load() && ! timersStarted.exchange (true))
        startTimer (50);
}

void MyEffect::stopThreads()
{
    // Called from a destructor, typeid gives the class being destroyed.
    const std::type_info* none = nullptr;
    // Only the first caller's type is kept. Inside a destructor typeid(*this) gives the class
    // whose destructor is running, which the check in ~MyEffect compares with the type seen
    // running.
    typeThatStopped.compare_exchange_strong (none, &typeid (*this));
    threadsStopped.store (true);
    stopTimer();

    // Off the message thread a tick may be running there: wait for it to
    // end (each of its steps is bounded), then stop the timer again in case
    // it was restarted meanwhile. On the message thread the tick in progress,
    // if any, is the caller.
    if (! isMessageThread())
        while (ticksInProgress.load() > 0)
            juce::Thread::sleep (1);
    // A second stop, for a timer restarted by a tick that ended after the first one.
    stopTimer();

    agitator.stopWithoutKilling();
}

MyEffect::TickScope::TickScope (MyEffect& e) noexcept : effect (e)
{
    // Counted before the stop flag is read (both sequentially consistent):
    // either stopThreads sees this tick and waits for it, or the tick sees
    // the flag and does nothing.
    effect.ticksInProgress.fetch_add (1);
    // active is false once stopThreads has raised its flag, and the tick then does nothing.
    active = ! effect.threadsStopped.load();
}

MyEffect::TickScope::~TickScope()
{
    effect.ticksInProgress.fetch_sub (1);
}

void MyEffect::deferWork (int workId) noexcept
{
    // Work ids 0 to 31 each own one bit; any other id is ignored.
    if (workId >= 0 && workId <= 31)
        pendingWork.fetch_or (1u << workId, std::memory_order_acq_rel);
}

void MyEffect::runOnMessageThreadOrDefer (int workId)
{
    if (workId < 0 || workId > 31)
        return;

    // On the message thread the work runs now; elsewhere its bit waits for the next tick.
    if (isMessageThread())
        handleDeferredWork (workId);
    else
        pendingWork.fetch_or (1u << workId, std::memory_order_acq_rel);
}

bool MyEffect::isDeferredWorkPending (int workId) const noexcept
{
    if (workId < 0 || workId > 31)
        return false;
    return (pendingWork.load (std::memory_order_acquire) & (1u << workId)) != 0;
}

void MyEffect::handleDeferredWork (int) {}

void MyEffect::runPendingDeferredWork()
{
    // The mask is taken and cleared in one step, so each request runs once and one made during the
    // loop waits for the next call. For example, 0b101 runs ids 0 and 2.
    const uint32_t work = pendingWork.exchange (0, std::memory_order_acq_rel);
    for (int id = 0; id < 32; ++id)
        if ((work & (1u << id)) != 0)
            handleDeferredWork (id);
}

void MyEffect::setMillisecondClock (MillisecondClock clock) noexcept
{
    millisecondClock.store (clock);
}

//==============================================================================
// Library operations

const juce::String MyEffect::getName() const
{
    // The application runs the effect as the standalone wrapper type; every
    // other wrapper is the plug-in.
    return wrapperType == juce::AudioProcessor::wrapperType_Standalone ? "Vokt Selvo" : "Vokt Quarn";
}

// Ten seconds of tail.
double MyEffect::getTailLengthSeconds() const { return 10.0; }
bool MyEffect::acceptsMidi() const { return true; }
bool MyEffect::producesMidi() const { return false; }
bool MyEffect::hasEditor() const { return true; }

void MyEffect::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostPlaying.store (ReadTimeInfo());

    const int n = buffer.getNumSamples();
    const double rate = getSampleRate();
    // Before prepareToPlay the rate is 0: the clock does not move.
    if (rate > 0.0 && std::isfinite (rate))
    {
        // The audio clock counts 60 ticks per second: 512 samples at 48000 Hz add 0.64 ticks.
        ticks.store (ticks.load() + (double) (float) n * 60.0 / rate);
        // An empty block is what hands the clock back to the system in TickCount.
        lastBlockEmpty.store (n == 0);
        ticksAdvanced.store (true, std::memory_order_release);
    }
    sampleCounter.fetch_add (n);

    offline.store (isNonRealtime());

    for (const auto metadata : midi)
        applyMidiMessage (metadata.data, metadata.numBytes);

    // Rendering offline, the agitation step runs here on the render thread instead of waiting for
    // the agitator.
    if (offline.load())
        threadCallback();
}

void MyEffect::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The flag is up only for the length of this block.
    bypassed.store (true);
    processBlock (buffer, midi);
    bypassed.store (false);
}

void MyEffect::updateTrackProperties (const juce::AudioProcessor::TrackProperties& properties)
{
    trackName = properties.name;
}

//==============================================================================
// Indexed parameters

bool MyEffect::getIndexedParameterDiscrete (int) { return false; }
int MyEffect::getIndexedParameterNumSteps (int) { return 1024; }
int MyEffect::getIndexedParameterStat (int) { return 0; }
float MyEffect::getIndexedDefaultValue (int) { return 0.0f; }
bool MyEffect::isMetaIndexedParameter (int) { return false; }
bool MyEffect::isIndexedParameterAutomatable (int) { return false; }
int MyEffect::getMyNumParameters() { return getParameters().size(); }

float MyEffect::hostValueFromIndexed (int, float v) { return v; }
float MyEffect::indexedValueFromHost (int, float hostValue) { return hostValue; }
int MyEffect::getHostParameterNumSteps (int i) { return getIndexedParameterNumSteps (i); }

void MyEffect::noteValueFromHost (int i, float hostValue) noexcept
{
    // Ignored for an index outside the tables, including before they are allocated.
    if (i >= 0 && i < tableSize.load (std::memory_order_acquire))
        hostValues[(size_t) i].store (hostValue);
}

void MyEffect::noteValuesReadByHost()
{
    // The jmin skips parameters added after the tables were built.
    const int n = juce::jmin (tableSize.load (std::memory_order_acquire), getParameters().size());
    for (int i = 0; i < n; ++i)
        if (const float v = getParameters().getUnchecked (i)->getValue(); std::isfinite (v))
            hostValues[(size_t) i].store (v);
}

void MyEffect::setHostNotification (bool on, double maxWaitMs)
{
    hostNotification.store (on);
    // Notifications run on the message thread: there the one in progress,
    // if any, is the caller. Elsewhere either a notification counted itself
    // before the flag went down and is waited for here, or it sees the flag
    // and tells nothing.
    if (on || isMessageThread())
        return;
    const double start = juce::Time::getMillisecondCounterHiRes();
    // A negative maxWaitMs waits with no limit.
    while (hostNotificationsInProgress.load() > 0
           && (maxWaitMs < 0.0 || juce::Time::getMillisecondCounterHiRes() - start < maxWaitMs))
        juce::Thread::sleep (1);
}

void MyEffect::notifyHostOfChangedValues()
{
    struct InProgress
    {
        // The count goes up before the flag is read, which is what lets setHostNotification wait
        // for this call.
        explicit InProgress (std::atomic<int32_t>& c) : count (c) { count.fetch_add (1); }
        ~InProgress() { count.fetch_sub (1); }
        std::atomic<int32_t>& count;
    } const inProgress (hostNotificationsInProgress);
    if (! hostNotification.load())
        return;

    const int n = juce::jmin (tableSize.load (std::memory_order_acquire), getParameters().size());
    for (int i = 0; i < n; ++i)
    {
        auto* parameter = getParameters().getUnchecked (i);
        const float v = parameter->getValue();
        // The exchange stores the new value; an unchanged value is skipped, and a non-finite one
        // is never stored or sent.
        if (! std::isfinite (v) || hostValues[(size_t) i].exchange (v) == v)
            continue;
        parameter->sendValueChangedMessageToListeners (v);
    }
}

bool MyEffect::isValidParameterIndex (int i) const noexcept
{
    return i >= 0 && i < getParameters().size();
}

bool MyEffect::acceptParameterValue (int i, float& v) const noexcept
{
    if (! isValidParameterIndex (i) || ! std::isfinite (v))
        return false;
    // Clamped into 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return true;
}

VoktParameter* MyEffect::getVoktParameter (int i) const noexcept
{
    if (! isValidParameterIndex (i))
        return nullptr;
    // Null for a valid index whose parameter is not a VoktParameter.
    return dynamic_cast<VoktParameter*> (getParameters().getUnchecked (i));
}

void MyEffect::noteCurrentParameter (int i) noexcept
{
    currentParameter.store (i);
    if (i >= 0 && i < tableSize.load (std::memory_order_acquire))
    {
        const auto& binding = midiBindings[(size_t) i];
        const int32_t type = binding.type.load();
        // Type 0 means unbound; an unbound parameter leaves the current control message as it was.
        if (type != 0)
        {
            currentControlMessage.type.store (type);
            currentControlMessage.channel.store (binding.channel.load());
            currentControlMessage.controller.store (binding.controller.load());
        }
    }
}

void MyEffect::setParameterNotifyingHost (int i, float v)
{
    if (! isValidParameterIndex (i) || ! std::isfinite (v))
        return;
    noteCurrentParameter (i);
    setIndexedParameter (i, v);
}

void MyEffect::setParameterFromText (int i, const juce::String& text)
{
    if (! isValidParameterIndex (i))
        return;
    // The value read from the text goes through Clip before it is set, and the host is notified.
    setParameterNotifyingHost (i, Clip (0.0f, 1.0f, getIndexedParameterValueFromText (i, text)));
}

bool MyEffect::isParameterChanged (int i) noexcept
{
    if (i < 0 || i >= tableSize.load (std::memory_order_acquire))
        return false;
    // Read-and-clear: a second call returns false until the flag is raised again.
    return changedFlags[(size_t) i].exchange (0) != 0;
}

void MyEffect::initAllParameterChanged (bool flag) noexcept
{
    const int n = tableSize.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        changedFlags[(size_t) i].store (flag ? 1 : 0);
}

void MyEffect::InitNonInterpolatedParameters()
{
    const int n = tableSize.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        nonInterpolated[(size_t) i].store (0);
    nonInterpolatedPending.store (false);
}

void MyEffect::NonInterpolateParameter (int i, bool flag)
{
    if (i < 0 || i >= tableSize.load (std::memory_order_acquire))
        return;

    // The parameter is marked changed even during a bulk set, which returns before the exclusion
    // flags are touched.
    changedFlags[(size_t) i].store (1);
    if (bulkSet.load())
        return;

    // While no interpolation runs the exclusion flags are left as they are.
    if (alfa.load() < 1.0f)
    {
        nonInterpolated[(size_t) i].store (flag ? 1 : 0);
        nonInterpolatedPending.store (true);
    }
}

void MyEffect::resetStateInformation()
{
    const int n = getMyNumParameters();
    for (int i = 0; i < n; ++i)
        setIndexedParameter (i, getIndexedDefaultValue (i));
    // Defaults first, then initPreset.
    initPreset();
}

bool MyEffect::getParameterVisibility (int i)
{
    const auto name = getIndexedParameterName (i).trim();
    // These names are hidden, whatever their case and surrounding space; after them, any name
    // containing "Agit" is hidden too.
    for (auto* hidden : { "Preset", "Super Slider", "SuperSlider", "InterSpeed", "LoadSpeed", "Load Speed" })
        if (name.equalsIgnoreCase (hidden))
            return false;
    return ! name.containsIgnoreCase ("Agit");
}

//==============================================================================
// Housekeeping, clocks and the agitator

void MyEffect::timerCallback()
{
    const TickScope tick (*this);
    // The timer is stopped for the length of the tick and restarted at its end, so a slow tick
    // never overlaps the next.
    stopTimer();
    if (! tick.isActive())
        return;

    // Records the running type for the destructor's lifetime check.
    typeSeenRunning.store (&typeid (*this));
    // The agitator thread is started by the first active tick.
    if (! agitator.isThreadRunning())
        agitator.startThread (juce::Thread::Priority::normal);

    // Deferred work, then sync timing, then sync values, then queued MIDI; only after all of them
    // are changes sent to the host.
    runPendingDeferredWork();
    applyPendingSyncTiming();
    applyPendingSyncValues();
    processMidiMessages();

    notifyHostOfChangedValues();

    if (editorUpdatePending.exchange (false))
        sendChangeMessage();

    if (auto* hooks = dynamic_cast<MyEffectEditorHooks*> (getActiveEditor()))
        hooks->timerCallback();

    if (onTick)
        onTick();

    // Not restarted once stopThreads has run.
    if (! threadsStopped.load())
        startTimer (50);
}

void MyEffect::threadCallback()
{
    // Serialises this step between the agitator and the offline render thread.
    const std::lock_guard<std::mutex> guard (agitationStepLock);

    // A tempo change recorded by the audio thread: applied by the agitator,
    // or, rendering offline, by this step on the render thread, so that a
    // bounce hears it within the block it happens in. Never on a real-time
    // audio thread.
    if (juce::Thread::getCurrentThreadId() == agitator.getThreadId() || offline.load())
        applyPendingSyncTiming();

    interpolTask();

    // Stops after interpolation when the agitator has been asked to exit.
    if (agitator.threadShouldExit())
        return;

    bool anyAmplitude = false;
    for (auto& amplitude : agitationAmplitudes)
        anyAmplitude = anyAmplitude || amplitude.load() > 0.0f;

    // alfa below 1 means interpolation is still running; agitation waits until it ends.
    if (agitationOn.load() && anyAmplitude && alfa.load() >= 1.0f)
        DoAgitation();
}

void MyEffect::updateEditor() { editorUpdatePending.store (true); }
void MyEffect::startProcess() {}
bool MyEffect::isLatencyChanged() { return false; }
void MyEffect::changeListenerCallback (juce::ChangeBroadcaster*) {}

double MyEffect::systemTicks() const noexcept
{
    const auto clock = millisecondClock.load();
    const double ms = clock != nullptr ? clock() : defaultMilliseconds();
    // Milliseconds to ticks at 60 per second: 1000 ms gives 60 ticks.
    return ms * 60.0 / 1000.0;
}

double MyEffect::TickCount()
{
    // No block since the last call: the audio ticks while the audio clock is in force, the system
    // clock otherwise.
    if (! ticksAdvanced.exchange (false, std::memory_order_acq_rel))
    {
        const double now = ticks.load();
        lastTicks.store (now);
        return audioClock.load() ? now : systemTicks();
    }

    // Read after the flag: a block that lands from here on raises it again
    // and is seen by the next call. Only a block without samples (the host
    // has stopped feeding audio) hands the clock back to the system.
    const double now = ticks.load();
    const bool empty = lastBlockEmpty.load();
    lastTicks.store (now);

    if (audioClock.load())
    {
        if (! empty)
            return now;

        // An empty block hands the clock to the system, and both start ticks are moved to the
        // system time so that elapsed spans do not jump.
        audioClock.store (false);
        const double system = systemTicks();
        interpolationStartTick.store ((int64_t) system);
        lastAgitationTick.store ((int64_t) system);
        return system;
    }

    if (! empty)
    {
        // A block with samples gives the clock back to the audio, with the start ticks moved to
        // the audio time.
        audioClock.store (true);
        interpolationStartTick.store ((int64_t) now);
        lastAgitationTick.store ((int64_t) now);
        return now;
    }

    return systemTicks();
}

// Ticks to milliseconds: 60 ticks give 1000 ms.
double MyEffect::MillisecondCount() { return TickCount() * 1000.0 / 60.0; }

void MyEffect::updateLatency (int frameSize, float overlap, int extra)
{
    const int b = blockSize.load();
    int latency;
    // For a 1024 frame with overlap 0.5 and block 256: 512 >= 256 gives 768. With block 1024, 512
    // < 1024 gives 1024. A block of 1024 with a 512 frame gives 1024.
    if (b > frameSize)
        latency = b;
    else if ((1.0 - (double) overlap) * (double) frameSize >= (double) b)
        latency = frameSize - b;
    else
        latency = frameSize;

    // Both calls, so hosts hear of the latency even when it is unchanged.
    setLatencySamples (0);
    setLatencySamples (latency + extra);
}

void MyEffect::setBlockSize (int size) noexcept
{
    // Sizes above 1024 count as 1024; in Reaper the stored size is left as it is.
    const int b = juce::jmin (size, 1024);
    if (b != blockSize.load() && getHostType() != MyPluginHostType::reaper)
    {
        blockSize.store (b);
        latencyChanged.store (true);
    }
}

bool MyEffect::isNonRealtime() const noexcept
{
    const int host = getHostType();
    // These two hosts always count as offline.
    if (host == MyPluginHostType::adobeAudition || host == MyPluginHostType::izotopeRX7)
        return true;
    return juce::AudioProcessor::isNonRealtime();
}

void MyEffect::setWrapperGain (float x) noexcept
{
    float gain = 1.0f;
    FloatToGain24 (x, &gain);
    wrapperGain.store (gain);
}

int MyEffect::getHostType() noexcept
{
    return MyPluginHostType::getCachedType();
}

//==============================================================================
// Channel layout and names

bool MyEffect::isMono() const { return numInputChannels.load() == 1 && numOutputChannels.load() == 1; }
bool MyEffect::isStereo() const { return numInputChannels.load() == 2 && numOutputChannels.load() == 2; }
bool MyEffect::isMonoStereo() const { return numInputChannels.load() == 1 && numOutputChannels.load() == 2; }
bool MyEffect::isInMono() const { return numInputChannels.load() == 1; }
bool MyEffect::isInStereo() const { return numInputChannels.load() == 2; }
bool MyEffect::isOutMono() const { return numOutputChannels.load() == 1; }
bool MyEffect::isOutStereo() const { return numOutputChannels.load() == 2; }
bool MyEffect::isOutQuad() const { return numOutputChannels.load() == 4; }
bool MyEffect::isOut5() const { return numOutputChannels.load() == 5; }
bool MyEffect::isOut5p1() const { return numOutputChannels.load() == 6; }
bool MyEffect::isOut7() const { return numOutputChannels.load() == 7; }
bool MyEffect::isOut8() const { return numOutputChannels.load() == 8; }

bool MyEffect::supportMultichannel()
{
    const int host = getHostType();
    return host == MyPluginHostType::reaper || host == MyPluginHostType::max;
}

void MyEffect::allocateSurroundOut (juce::AudioBuffer<float>& buffer)
{
    // Each table gives, for each buffer channel in turn, its output slot: for eight outputs
    // channel 2 goes to slot 5.
    static constexpr int out8[] = { 0, 1, 5, 6, 2, 7, 3, 4 };
    static constexpr int out5p1[] = { 0, 1, 2, 7, 3, 4 };
    static constexpr int out5[] = { 0, 1, 3, 4, 2 };
    static constexpr int quad[] = { 0, 1, 3, 4 };

    const int available = buffer.getNumChannels();
    auto map = [&] (const int* slots, int count) {
        // Stops at the buffer's channel count, so slots beyond it keep their old pointers.
        for (int channel = 0; channel < count && channel < available; ++channel)
            outputSlots[slots[channel]] = buffer.getWritePointer (channel);
    };

    if (isOut8())
        map (out8, 8);
    else if (isOut5p1())
        map (out5p1, 6);
    else if (isOut5())
        map (out5, 5);
    else if (isOutQuad())
        map (quad, 4);
    else
    {
        // Mono and stereo fill slots 0 and 1 directly.
        if (available > 0)
            outputSlots[0] = buffer.getWritePointer (0);
        if (isOutStereo() && available > 1)
            outputSlots[1] = buffer.getWritePointer (1);
    }
}

bool MyEffect::checkInOutCompatibility() { return true; }
bool MyEffect::getAcceptMultichannelFiles() { return false; }
void MyEffect::forceInitInputOutput() {}
int MyEffect::getMaxInputChannels() { return 2; }
void MyEffect::setAs (bool flag) { asFlag.store (flag); }
bool MyEffect::IsAS() { return asFlag.load(); }
int MyEffect::getNaxOutputChannels() { return 2; }
int MyEffect::convertIndexValue (int i) { return i; }

juce::String MyEffect::getPluginType()
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST:         return "VST";
        case juce::AudioProcessor::wrapperType_VST3:        return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:   return "AudioUnit";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AudioUnit v3";
        case juce::AudioProcessor::wrapperType_AAX:         return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:  return "StandAlone";
        case juce::AudioProcessor::wrapperType_Unity:       return "Unity";
        // Undefined, LV2 and any unlisted wrapper all give "Unknown".
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_LV2:
        default:                                            return "Unknown";
    }
}

juce::String MyEffect::getHostName()
{
    // The standalone application has no host, so the name is empty.
    if (wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return {};
    return MyPluginHostType (getHostType()).getHostDescription();
}

juce::String MyEffect::getTrackName() { return trackName; }
void MyEffect::startLeap() {}
void MyEffect::stopLeap() {}

void MyEffect::save() {}
void MyEffect::load() {}

int MyEffect::getOldPreset() { return 0; }
int MyEffect::getNewPreset() { return 0; }
int MyEffect::getOriPreset() { return 0; }
int MyEffect::getOldAgitation() { return 0; }
int MyEffect::getNewAgitation() { return 0; }
int MyEffect::getOriAgitation() { return 0; }
