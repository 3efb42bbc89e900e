// Zuveruva's programs and presets: the records the parameters are stored
// into, applying a program, the preset actions, the timed interpolation to a
// preset and the super slider. The saved state is in ZuveruvaState.cpp.
#include "Zuveruva.h"

#include "MyAudioReader.h"
#include "MyPluginHostType.h"
#include "PresetStepLock.h"
#include "SuperSlider.h"
#include "OutsideFiles.h"
#include "Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// The parameter vector: 28 values in the order setAllParameter applies them.
constexpr int vectorSize = 28;
// Position p of the 28-value vector sets parameter vectorParameters[p]. vectorOf fills the vector
// in the same order, and DoInterpolation and MakeSuperSlider index both arrays with the same p, so
// reordering one of the three sends values to the wrong parameters.
constexpr int vectorParameters[vectorSize] = {
    Zuveruva::kBands, Zuveruva::kGain, Zuveruva::kMix, Zuveruva::kBalance, Zuveruva::kAuxGain,
    Zuveruva::kAuxDepth, Zuveruva::kFrequency, Zuveruva::kAmplitude, Zuveruva::kLoop, Zuveruva::kSync,
    Zuveruva::kLoopBegin, Zuveruva::kLoopEnd, Zuveruva::kAgitation1Ampl, Zuveruva::kAgitation2Ampl,
    Zuveruva::kAgitation3Ampl, Zuveruva::kAgitation4Ampl, Zuveruva::kAgitation1Speed,
    Zuveruva::kAgitation2Speed, Zuveruva::kAgitation3Speed, Zuveruva::kAgitation4Speed,
    Zuveruva::kAgitation, Zuveruva::kFrequencyAgit, Zuveruva::kAmplitudeAgit, Zuveruva::kMixAgit,
    Zuveruva::kGainAgit, Zuveruva::kAuxGainAgit, Zuveruva::kAuxDepthAgit, Zuveruva::kBalanceAgit
};

// Positions that switch at the midpoint instead of gliding: Bands and the IDs.
bool switchesWhole (int position) noexcept
{
    // Position 0 is kBands and positions 21 to 27 are the seven agitation IDs. Position 20,
    // kAgitation, glides like the rest. In a recall at alfa 0.4 these positions keep the start's
    // values; from alfa 0.5 on they take the target's values.
    return position == 0 || position >= 21;
}

// Parameters whose tempo sync a program applies.
constexpr int syncedParameters[] = { Zuveruva::kAgitation1Speed, Zuveruva::kAgitation2Speed,
                                     Zuveruva::kAgitation3Speed, Zuveruva::kAgitation4Speed,
                                     Zuveruva::kInterSpeed };

// Works for both ZuveruvaProgram and ZuveruvaPreset, since both carry these fields.
// agitationAmpl234[0..2] and agitationSpeed234[0..2] hold agitations 2 to 4, matching the order of
// vectorParameters.
template <typename Record>
void vectorOf (const Record& r, float* v) noexcept
{
    const float values[vectorSize] = {
        r.bands, r.gain, r.mix, r.balance, r.auxGain, r.auxDepth, r.frequency, r.amplitude, r.loop, r.sync,
        r.loopBegin, r.loopEnd, r.agitationAmpl1, r.agitationAmpl234[0], r.agitationAmpl234[1],
        r.agitationAmpl234[2], r.agitationSpeed1, r.agitationSpeed234[0], r.agitationSpeed234[1],
        r.agitationSpeed234[2], r.agitationSwitch, r.agitationIds[0], r.agitationIds[1], r.agitationIds[2],
        r.agitationIds[3], r.agitationIds[4], r.agitationIds[5], r.agitationIds[6]
    };
    // v must have room for all 28 floats.
    std::copy (values, values + vectorSize, v);
}

// The field of a program that stores parameter i, or null (parameters 0,
// 10, 14, 15, 16 and 22 are not stored; 3 is a byte, handled apart).
float* programField (ZuveruvaProgram& p, int i) noexcept
{
    // The grouped cases compute an index from the first enumerator of each group. For example,
    // kAgitation3Ampl gives &agitationAmpl234[1]. This relies on the Ampl and Speed enumerators
    // for agitations 2 to 4 being consecutive.
    switch (i)
    {
        case Zuveruva::kSuperSlider: return &p.superSlider;
        case Zuveruva::kInterSpeed: return &p.interSpeed;
        case Zuveruva::kBands: return &p.bands;
        case Zuveruva::kAmplitude: return &p.amplitude;
        case Zuveruva::kFrequency: return &p.frequency;
        case Zuveruva::kMix: return &p.mix;
        case Zuveruva::kGain: return &p.gain;
        case Zuveruva::kBalance: return &p.balance;
        case Zuveruva::kAuxOn: return &p.auxOn;
        case Zuveruva::kAuxGain: return &p.auxGain;
        case Zuveruva::kAuxDepth: return &p.auxDepth;
        case Zuveruva::kLoop: return &p.loop;
        case Zuveruva::kLoopBegin: return &p.loopBegin;
        case Zuveruva::kLoopEnd: return &p.loopEnd;
        case Zuveruva::kAgitation1Ampl: return &p.agitationAmpl1;
        case Zuveruva::kAgitation1Speed: return &p.agitationSpeed1;
        case Zuveruva::kAgitation2Ampl:
        case Zuveruva::kAgitation3Ampl:
        case Zuveruva::kAgitation4Ampl: return &p.agitationAmpl234[i - Zuveruva::kAgitation2Ampl];
        case Zuveruva::kAgitation2Speed:
        case Zuveruva::kAgitation3Speed:
        case Zuveruva::kAgitation4Speed: return &p.agitationSpeed234[i - Zuveruva::kAgitation2Speed];
        case Zuveruva::kSync: return &p.sync;
        default: break;
    }
    // The seven agitation ID parameters kFrequencyAgit..kBalanceAgit map onto agitationIds[0..6],
    // the same seven values that vectorOf reads.
    if (i >= Zuveruva::kFrequencyAgit && i <= Zuveruva::kBalanceAgit)
        return &p.agitationIds[i - Zuveruva::kFrequencyAgit];
    // A null result makes storeInProgram store nothing for this parameter.
    return nullptr;
}

// The base's live sync records are shared with other threads field by field.
SyncControl loadSyncRecord (const SyncControl& src) noexcept
{
    // Each field is read with its own relaxed atomic load and no lock is taken. The copy can then
    // be handled under recordLock without touching the live record again.
    SyncControl r {};
    r.able = __atomic_load_n (&src.able, __ATOMIC_RELAXED);
    r.mode = __atomic_load_n (&src.mode, __ATOMIC_RELAXED);
    r.count = __atomic_load_n (&src.count, __ATOMIC_RELAXED);
    r.note = __atomic_load_n (&src.note, __ATOMIC_RELAXED);
    return r;
}

// Writes all four fields, including able. storeSyncInProgram, by contrast, copies only mode, count
// and note.
void storeSyncRecord (SyncControl& dst, const SyncControl& src) noexcept
{
    __atomic_store_n (&dst.able, src.able, __ATOMIC_RELAXED);
    __atomic_store_n (&dst.mode, src.mode, __ATOMIC_RELAXED);
    __atomic_store_n (&dst.count, src.count, __ATOMIC_RELAXED);
    __atomic_store_n (&dst.note, src.note, __ATOMIC_RELAXED);
}

bool isMessageThread() noexcept
{
    // Returns false when no MessageManager exists, so work is then deferred rather than run
    // inline.
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

//==============================================================================
// Threads

bool Zuveruva::isRealtimeCall() const noexcept
{
    // When offline is set, no call counts as real-time. Preset work then runs inline, and
    // storeInProgram waits for recordLock instead of trying it.
    if (offline.load())
        return false;
    // A call is real-time when it comes from inside a processing block (blockDepth above 0) or
    // from the thread recorded as the render thread.
    return blockDepth > 0 || renderThread.load() == juce::Thread::getCurrentThreadId();
}

bool Zuveruva::mayRunPresetWork() const noexcept
{
    return ! isRealtimeCall();
}

void Zuveruva::deferToTimer (int workId) noexcept
{
    // timerWork is a 32-bit set, and shifting 1u by 32 or more is undefined. Ids outside 0..31 are
    // therefore dropped without effect.
    if (workId < 0 || workId > 31)
        return;
    // Off the message thread the base's hand-over already waits for the timer.
    if (isMessageThread())
        timerWork.fetch_or (1u << workId);
    else
        runOnMessageThreadOrDefer (workId);
}

void Zuveruva::requestFrameSize (float v)
{
    requestedBands.store (v);
    // A resize may be waiting in either of two places: the base's deferred queue or the local
    // timerWork bit.
    const bool pending = isDeferredWorkPending (workFrameSize) || (timerWork.load() & (1u << workFrameSize)) != 0;
    // The request is skipped only when nothing is pending and v maps to the same one of 12 popup
    // entries as the current bands. If a resize is pending, the request goes on so the newer value
    // is used.
    if (! pending && FloatToIndexPopup (v, 12) == FloatToIndexPopup (bands.load(), 12))
        return;

    // Resizing takes the callback lock: never inside a block, nor under the
    // step lock (an offline block holds the callback lock and waits for it).
    if (isMessageThread() && blockDepth == 0 && presetStepLockHeld() == nullptr)
        changeFrameSize (v);
    else
        deferToTimer (workFrameSize);
}

//==============================================================================
// Program records

void Zuveruva::storeInProgram (int i, float v)
{
    // The lock is created unlocked so that real-time and other callers can take it in different
    // ways below.
    std::unique_lock<std::mutex> lock (recordLock, std::defer_lock);
    if (isRealtimeCall())
    {
        // A real-time caller never waits. If the lock is busy, the parameter's bit is set in
        // missedProgramWrites and flushMissedProgramWrites stores the value later. The shift
        // requires i below 64.
        if (! lock.try_lock())
        {
            missedProgramWrites.fetch_or ((uint64_t) 1 << i);
            return;
        }
    }
    else
    {
        lock.lock();
    }

    // The record of the current program is only touched while recordLock is held.
    ZuveruvaProgram& program = currentProgramRecord();
    // loadSpeed is stored as an integer with a 0.5 threshold: 0.5 stores 1 and 0.49 stores 0.
    if (i == kLoadSpeed)
        program.loadSpeed = v >= 0.5f ? 1 : 0;
    else if (float* field = programField (program, i))
        *field = v;
}

// Parameters with no sync record leave the program untouched.
void Zuveruva::storeSyncInProgram (int i)
{
    SyncControl* record = getSyncRecord (i);
    if (record == nullptr)
        return;
    // The live record is read before the lock is taken, so no time is spent on it while recordLock
    // is held.
    const SyncControl live = loadSyncRecord (*record);

    std::unique_lock<std::mutex> lock (recordLock, std::defer_lock);
    if (isRealtimeCall())
    {
        if (! lock.try_lock())
        {
            // Uses the same bit set as storeInProgram, so one flush replays both the value and the
            // sync record of the parameter.
            missedProgramWrites.fetch_or ((uint64_t) 1 << i);
            return;
        }
    }
    else
    {
        lock.lock();
    }

    // syncTable is indexed by parameter number. The able flag of the program's copy is left as it
    // was.
    SyncControl& dst = currentProgramRecord().syncTable[i];
    dst.mode = live.mode;
    dst.count = live.count;
    dst.note = live.note;
}

void Zuveruva::flushMissedProgramWrites()
{
    // Exchange clears all bits at once. A write missed during this flush sets its bit again for
    // the next call.
    const uint64_t missed = missedProgramWrites.exchange (0);
    for (int i = 0; i < numParameters; ++i)
        if ((missed & ((uint64_t) 1 << i)) != 0)
        {
            // Stores the parameter's current value, not the value that was missed, so only the
            // latest state reaches the record.
            storeInProgram (i, getIndexedParameter (i));
            storeSyncInProgram (i);
        }
}

ZuveruvaProgram Zuveruva::getProgram (int k)
{
    // Returns a copy made under the lock. k is clamped, so -3 gives program 0 and an index past
    // the end gives the last program.
    const std::lock_guard<std::mutex> lock (recordLock);
    return programs[(size_t) juce::jlimit (0, numProgramsTotal - 1, k)];
}

ZuveruvaPreset Zuveruva::getWorkingPreset (int k)
{
    const std::lock_guard<std::mutex> lock (recordLock);
    // The slot is clamped to 0..15 and a copy is returned.
    return workingPresets[juce::jlimit (0, 15, k)];
}

ZuveruvaPreset Zuveruva::getInterpolationStart()
{
    const std::lock_guard<std::mutex> lock (recordLock);
    return interpolationStart;
}

ZuveruvaPreset Zuveruva::getInterpolationTarget()
{
    const std::lock_guard<std::mutex> lock (recordLock);
    return interpolationTarget;
}

//==============================================================================
// Programs

int Zuveruva::getNumPrograms()
{
    return numPrograms.load();
}

int Zuveruva::getCurrentProgram()
{
    return currentProgram.load();
}

const juce::String Zuveruva::getProgramName (int k)
{
    // An index out of range gives an empty name.
    if (k < 0 || k >= numProgramsTotal)
        return {};
    const std::lock_guard<std::mutex> lock (recordLock);
    const auto& name = programs[(size_t) k].name;
    // The name field may fill its array with no terminating zero. strnlen caps the read at the
    // array size.
    return juce::String::fromUTF8 (name, (int) strnlen (name, sizeof (name)));
}

void Zuveruva::changeProgramName (int k, const juce::String& name)
{
    if (k < 0 || k >= numProgramsTotal)
        return;
    const char* utf8 = name.toRawUTF8();
    const std::size_t length = std::strlen (utf8);
    // One byte is kept free so the name always ends with a zero.
    std::size_t n = std::min (length, sizeof (ZuveruvaProgram::name) - 1);
    // Never cut a character in two: back off to the start of the last one.
    if (n < length)
        while (n > 0 && (static_cast<unsigned char> (utf8[n]) & 0xc0) == 0x80)
            --n;

    const std::lock_guard<std::mutex> lock (recordLock);
    auto& dest = programs[(size_t) k].name;
    // Zero-filling the whole array terminates the name and leaves none of the old name's bytes
    // behind it.
    std::memset (dest, 0, sizeof (dest));
    std::memcpy (dest, utf8, n);
}

void Zuveruva::setCurrentProgram (int k)
{
    if (k < 0 || k >= numProgramsTotal)
        return;
    // Host automation of the program reaches here on the render thread.
    if (! mayRunPresetWork())
    {
        // Only one index is held. A later request arriving before the deferred work runs replaces
        // this one.
        pendingProgram.store (k);
        deferToTimer (workProgram);
        return;
    }

    // The tempo is the one the last block recorded (the play head is read on
    // the audio thread only).
    const int host = getHostType();
    // For host types 1 to 4, syncUpdating is raised for the whole program change and lowered at
    // the end.
    const bool hostSync = host >= 1 && host <= 4;
    if (hostSync)
        syncUpdating.store (true);

    // These values are copied out under the locks so they can be applied after the locks are
    // released.
    float v[vectorSize];
    float interSpeedOf = 0.0f, agitationSwitchOf = 0.0f, auxOnOf = 0.0f;
    bool loadSpeedOf = false;
    {
        // Records, cells and sync records change while no interpolation step
        // runs; the parameters are applied afterwards, outside the step lock
        // (a Bands change takes the callback lock).
        const PresetStepScope step (agitationStepLock);
        // Ends any recall, setting alfa to 1, before the records beneath it change.
        StopInterpolation();

        int cells[8];
        SyncControl table[64];
        {
            const std::lock_guard<std::mutex> lock (recordLock);
            // The live super slider cells are saved into the record of the program being left.
            // Reselecting the same program does not save them, so its stored cells replace the
            // live ones.
            if (k != currentProgram.load())
            {
                auto& old = currentProgramRecord();
                for (int c = 0; c < 8; ++c)
                    old.superCells[c] = (int32_t) superStates[c].load();
            }
            currentProgram.store (k);
            const ZuveruvaProgram& program = programs[(size_t) k];
            // Takes copies of the program's 16 presets, 8 cells and sync table. These are applied
            // below, after recordLock is released.
            std::copy (std::begin (program.presets), std::end (program.presets), workingPresets);
            std::copy (std::begin (program.superCells), std::end (program.superCells), cells);
            std::copy (std::begin (program.syncTable), std::end (program.syncTable), table);
            vectorOf (program, v);
            interSpeedOf = program.interSpeed;
            loadSpeedOf = program.loadSpeed != 0;
            agitationSwitchOf = program.agitationSwitch;
            auxOnOf = program.auxOn;
        }

        loadSuperStates (cells);
        copySyncControlFrom (table);
        // Applies the tempo sync of the four agitation speeds and InterSpeed as the new sync table
        // gives it.
        for (int i : syncedParameters)
            enableSyncControl (i, nullptr, true);
    }

    // Applies the 28 vector values. InterSpeed, LoadSpeed and the agitation switch are outside the
    // vector and are set next.
    setAllParameter (v);
    setIndexedParameter (kInterSpeed, interSpeedOf);
    // LoadSpeed goes through setParameterNotifyingHost, so the host is told of the change.
    setParameterNotifyingHost (kLoadSpeed, loadSpeedOf ? 1.0f : 0.0f);
    setIndexedParameter (kAgitation, agitationSwitchOf);
    SetAgitation();
    // Re-applying each parameter's own sync mode makes the new sync records take effect.
    for (int i : { (int) kInterSpeed, (int) kAgitation1Speed, (int) kAgitation2Speed, (int) kAgitation3Speed,
                   (int) kAgitation4Speed })
        SetSyncMode (i, GetSyncMode (i));

    // The auxiliary reader is made on the message thread (file I/O, a thread).
    if (isMessageThread())
        applyProgramAux();
    else
        runOnMessageThreadOrDefer (workProgramAux);
    // "Load File" in a record is the editor's command, never a source: the
    // source in force stays, and the record takes it.
    if (FloatToIndexPopup (auxOnOf, 4) >= numAuxSources)
        auxOnOf = auxOn.load();
    // Setting kAuxOn also stores the value in the program through setAuxOn, so a record that held
    // "Load File" now holds the source in force.
    setIndexedParameter (kAuxOn, auxOnOf);

    if (hostSync)
        syncUpdating.store (false);
}

void Zuveruva::applyProgramAux()
{
    juce::String path;
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        // The path is read under recordLock and capped at its array size, as the array may be full
        // with no terminating zero.
        path = juce::String::fromUTF8 (auxFilePath, (int) strnlen (auxFilePath, sizeof (auxFilePath)));
    }
    // Only a full path names a file (a saved path may be anything).
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    // An empty or relative path gives a default File, and the program's reader is then left as it
    // is.
    if (file == juce::File())
        return;
    // auxFile is set even when the file is missing, before the regular-file check below.
    auxFile = file;
    // A missing file, or one that is not a regular file (a named pipe would
    // block the reader's opening for ever), makes no reader.
    if (! isRegularFile (file))
        return;

    // An existing reader passes on its looping. Without one, the Loop parameter decides, with
    // values above 0.5 meaning on.
    const bool looping = auxReader != nullptr ? auxReader->looping.load() : loop.load() > 0.5f;
    // Passes applyLoopRange as true, so the new reader takes the current loopBegin and loopEnd,
    // and keeps playing if the old one was playing.
    replaceAuxReader (file, looping, readerIsPlaying(), true);
}

void Zuveruva::setAllParameter (float* v)
{
    // A null vector does nothing. Otherwise v must hold all 28 values.
    if (v == nullptr)
        return;
    // bulkSet is raised for the whole loop, so code it reaches can tell a bulk set from a single
    // change.
    bulkSet.store (true);
    // Setting the vector's parameters may move currentAgitationGroup, so it is saved here and put
    // back after the loop.
    const int group = currentAgitationGroup.load();
    for (int p = 0; p < vectorSize; ++p)
        setIndexedParameter (vectorParameters[p], v[p]);
    currentAgitationGroup.store (group);
    setAgitationControlsChanged (true);
    // updateEditor runs once with bulkSet still raised and again after all parameters are marked
    // changed.
    updateEditor();
    bulkSet.store (false);
    initAllParameterChanged (true);
    updateEditor();
}

//==============================================================================
// Presets

void Zuveruva::InitPreset (ZuveruvaPreset* p, int)
{
    if (p == nullptr)
        return;
    // memset clears every field, so the slot's state is saved before and put back after.
    const int32_t state = p->state;
    std::memset (static_cast<void*> (p), 0, sizeof (*p));
    p->state = state;

    // Gain and aux gain take the normalised value the gain converter gives for "0", and mix takes
    // the one the per-cent converter gives for "100".
    float zeroDb = 0.8f;
    Gain24StrToFloat ("0", &zeroDb);
    float full = 1.0f;
    PerCentStrToFloat ("100", &full);

    p->bands = 0.5f;
    p->gain = zeroDb;
    p->mix = full;
    p->balance = 1.0f;
    p->auxGain = zeroDb;
    p->auxDepth = 1.0f;
    p->frequency = 0.02f;
    p->amplitude = 0.02f;
    p->interSpeed = 0.06666667f;
    p->loopEnd = 1.0f;

    // Resets the preset's sync table, then enables sync in that table for the five speed
    // parameters.
    initSyncControl (p->syncTable);
    for (int i : syncedParameters)
        enableSyncControl (i, p->syncTable, true);
}

void Zuveruva::initPreset()
{
    const PresetStepScope step (agitationStepLock);
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        for (int k = 0; k < numProgramsTotal; ++k)
            for (int slot = 0; slot < 16; ++slot)
            {
                // state is set before InitPreset, which keeps it, so every slot of every program
                // and every working slot ends with state 2, the same value the clear action uses.
                programs[(size_t) k].presets[slot].state = 2;
                InitPreset (&programs[(size_t) k].presets[slot], slot);
            }
        for (int slot = 0; slot < 16; ++slot)
        {
            workingPresets[slot].state = 2;
            InitPreset (&workingPresets[slot], slot);
        }
    }
    // alfa and interpolationRate at 1 mean no recall is in progress once all presets are reset.
    alfa.store (1.0f);
    interpolationRate.store (1.0f);
}

void Zuveruva::getPresetStates (int* states)
{
    // states must hold 16 entries.
    if (states == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (recordLock);
    for (int k = 0; k < 16; ++k)
        states[k] = workingPresets[k].state;
}

void Zuveruva::snapshotLive (ZuveruvaPreset& p)
{
    // Copies the live values and sync table into p. auxOn, state and the fields of p not listed
    // here keep what p already held.
    p.bands = bands.load();
    p.gain = gain.load();
    p.mix = mix.load();
    p.balance = balance.load();
    p.auxGain = auxGain.load();
    p.auxDepth = auxDepth.load();
    p.frequency = frequency.load();
    p.amplitude = amplitude.load();
    p.interSpeed = interSpeed.load();
    p.loop = loop.load();
    p.loopBegin = loopBegin.load();
    p.loopEnd = loopEnd.load();
    p.sync = sync.load();
    p.agitationAmpl1 = agitationAmplitudes[0].load();
    p.agitationSpeed1 = agitationSpeeds[0].load();
    for (int g = 0; g < 3; ++g)
    {
        p.agitationAmpl234[g] = agitationAmplitudes[g + 1].load();
        p.agitationSpeed234[g] = agitationSpeeds[g + 1].load();
    }
    p.agitationSwitch = agitationSwitch.load();
    for (int k = 0; k < 7; ++k)
        p.agitationIds[k] = agitationIds[k].load();
    copySyncControlTo (p.syncTable);
}

void Zuveruva::SetPreset (long slot, long action)
{
    // Action 4 passes this check, but presetAction does nothing for it.
    if (slot < 0 || slot > 15 || action < 0 || action > 5)
        return;

    // Inside a real-time block (automation of the Preset parameter) the
    // action waits for the message thread.
    if (! mayRunPresetWork())
    {
        // Slot and action are packed into one integer. For example, slot 3 with action 1 gives 19.
        pendingPresetAction.store ((int32_t) (slot + 16 * action));
        deferToTimer (workPresetAction);
        return;
    }

    // Recall, save, clear and paste run with no interpolation step in progress.
    const PresetStepScope step (agitationStepLock);
    presetAction ((int) slot, (int) action);
}

void Zuveruva::presetAction (int slot, int action)
{
    switch (action)
    {
        // Actions 0 and 3 both recall. Action 3 also marks the slot so that DoInterpolation
        // recalls it again at each end.
        case 0:
        case 3:
        {
            // Recall: from a snapshot of the live values to the preset (or,
            // for presets 15 and 16 not stored, to a random variation).
            ZuveruvaPreset start;
            {
                const std::lock_guard<std::mutex> lock (recordLock);
                // Starting from the previous interpolationStart keeps the fields that snapshotLive
                // does not set.
                start = interpolationStart;
            }
            snapshotLive (start);

            bool randomize = false;
            ZuveruvaPreset target;
            {
                const std::lock_guard<std::mutex> lock (recordLock);
                interpolationStart = start;
                targetPreset.store (slot);
                const ZuveruvaPreset& p = workingPresets[slot];
                // Slots 14 and 15 randomise unless they hold a saved preset (state 1).
                randomize = (slot == 14 || slot == 15) && p.state != 1;
                // When randomising, the target starts as a copy of the live snapshot, and
                // RandomizePreset then changes only its frequency and amplitude.
                interpolationTarget = randomize ? start : p;
                target = interpolationTarget;
            }
            if (randomize)
                RandomizePreset (slot);

            // The recalled sync records; InterSpeed keeps its own unless
            // LoadSpeed is on.
            const SyncControl keptInterSpeed = loadSyncRecord (syncControls[(size_t) kInterSpeed]);
            copySyncControlFrom (target.syncTable);
            if (loadSpeed.load())
                setIndexedParameter (kInterSpeed, target.interSpeed);
            else
                storeSyncRecord (syncControls[(size_t) kInterSpeed], keptInterSpeed);

            if (action == 3)
            {
                const std::lock_guard<std::mutex> lock (recordLock);
                // State 3 is the mark checked at the end of each recall. StopInterpolation clears
                // it for slots 14 and 15.
                workingPresets[slot].state = 3;
            }
            startInterpolation();
            break;
        }

        case 1:
        {
            // Save: the live values into both copies of the slot, marked stored.
            ZuveruvaPreset p;
            {
                const std::lock_guard<std::mutex> lock (recordLock);
                // Starting from the working copy keeps fields that the snapshot does not set.
                p = workingPresets[slot];
            }
            snapshotLive (p);
            p.auxOn = auxOn.load();
            p.state = 1;
            // recordLock is released between the read above and this write, and both copies of the
            // slot are then written under a single lock.
            const std::lock_guard<std::mutex> lock (recordLock);
            workingPresets[slot] = p;
            currentProgramRecord().presets[slot] = p;
            break;
        }

        case 2:
        {
            const std::lock_guard<std::mutex> lock (recordLock);
            ZuveruvaPreset& p = workingPresets[slot];
            // state is set before InitPreset, which keeps it, so the cleared slot is marked 2 in
            // both copies.
            p.state = 2;
            InitPreset (&p, slot);
            currentProgramRecord().presets[slot] = p;
            break;
        }

        case 5:
        {
            // The slot's bytes were replaced by a paste: both copies are made
            // safe and marked stored, then the slot is selected.
            {
                const std::lock_guard<std::mutex> lock (recordLock);
                for (ZuveruvaPreset* p : { &workingPresets[slot], &currentProgramRecord().presets[slot] })
                {
                    // The pasted bytes are sanitised in both copies before the slot is marked
                    // stored.
                    p->sanitise();
                    p->state = 1;
                }
            }
            // Slots map onto the Preset parameter in steps of one fifteenth. Slot 5, for example,
            // gives 0.333.
            setIndexedParameter (kPreset, (float) slot / 15.0f);
            break;
        }

        default:
            break;
    }
}

void Zuveruva::RandomizePreset (int slot)
{
    const std::lock_guard<std::mutex> lock (recordLock);
    // Slot 15 takes fully new frequency and amplitude values.
    if (slot == 15)
    {
        interpolationTarget.frequency = Rand();
        interpolationTarget.amplitude = Rand();
    }
    else if (slot == 14)
    {
        // Slot 14 moves from the start's values by a random offset scaled by 0.1. Clip keeps the
        // result within 0..1, so a start of 0.98 plus an offset of 0.05 gives 1.0.
        interpolationTarget.frequency = Clip (0.0f, 1.0f, interpolationStart.frequency + RandC() * 0.1f);
        interpolationTarget.amplitude = Clip (0.0f, 1.0f, interpolationStart.amplitude + RandC() * 0.1f);
    }
}

unsigned char* Zuveruva::getPresetPointer (int slot)
{
    if (slot < 0 || slot > 15)
        return nullptr;
    // Gives the raw bytes of a working slot without taking recordLock. Action 5 then sanitises the
    // slot.
    return reinterpret_cast<unsigned char*> (&workingPresets[slot]);
}

unsigned char* Zuveruva::getPresetPointerAP (int slot)
{
    if (slot < 0 || slot > 15)
        return nullptr;
    return reinterpret_cast<unsigned char*> (&currentProgramRecord().presets[slot]);
}

int Zuveruva::getPresetSize()
{
    return (int) sizeof (ZuveruvaPreset);
}

int Zuveruva::getProgramSize()
{
    // A program's size counts the state header as well as the record.
    return (int) (sizeof (stateHeader) + sizeof (ZuveruvaProgram));
}

int Zuveruva::getProgramID()
{
    return (int) programID;
}

bool Zuveruva::compareStateInformation (void*, int)
{
    // Always reports that the states differ.
    return false;
}

//==============================================================================
// Interpolation

void Zuveruva::StopInterpolation()
{
    // Serialised with the step, so a step in progress cannot move alfa back.
    std::optional<PresetStepScope> step;
    // From a real-time call the step lock is not taken, and alfa is still set to 1 at once.
    if (mayRunPresetWork())
        step.emplace (agitationStepLock);

    alfa.store (1.0f);

    std::unique_lock<std::mutex> lock (recordLock, std::defer_lock);
    // A real-time caller only tries recordLock. If it is busy, the marks on slots 14 and 15 stay
    // as they are.
    if (mayRunPresetWork())
        lock.lock();
    else if (! lock.try_lock())
        return;
    // Clearing state 3 ends the automatic restart of slots 14 and 15.
    for (int slot : { 14, 15 })
        if (workingPresets[slot].state == 3)
            workingPresets[slot].state = 0;
}

void Zuveruva::interpolTask()
{
    // The base's step holds the step lock around this call.
    const PresetStepHeld held (agitationStepLock);

    // Steps only while a recall is in progress.
    if (alfa.load() < 1.0f)
        DoInterpolation();
    // The latency does not depend on the host's block size.
    latencyChanged.store (false);
}

void Zuveruva::DoInterpolation()
{
    const PresetStepScope step (agitationStepLock);

    const auto excluded = [this] (int i) {
        return nonInterpolated != nullptr && nonInterpolated[(size_t) i].load() != 0;
    };

    // A step happens only when more than 2 ticks have passed since the last one. With last at 100,
    // a tick of 102 skips, while 103 advances alfa by 3 times the rate.
    const auto now = (int64_t) TickCount();
    const int64_t last = interpolationStartTick.load();
    if (last + 2 < now)
    {
        float a = alfa.load();
        if (a < 1.0f)
        {
            const float rate = interpolationRate.load();
            // An infinite, NaN, zero or negative rate ends the recall at once. With alfa at 0.2
            // and a rate of 0.01, a step 30 ticks later gives 0.5.
            a = (IsFiniteValue (rate) && rate > 0.0f) ? a + (float) (now - last) * rate : 1.0f;
            if (a >= 1.0f)
            {
                a = 1.0f;
                alfa.store (1.0f);
                // The super slider shows the cell(s) holding the recalled preset.
                superSliderFlag.store (false);
                // Each cell holding the recalled slot moves the slider to c/7, so cell 3 gives
                // 0.4286. If several cells match, the last one wins.
                for (int c = 0; c < 8; ++c)
                    if (superStates[c].load() == (int64_t) targetPreset.load())
                        setIndexedParameter (kSuperSlider, (float) c / 7.0f);
            }
            else
            {
                alfa.store (a);
            }

            ZuveruvaPreset start, target;
            {
                const std::lock_guard<std::mutex> lock (recordLock);
                start = interpolationStart;
                target = interpolationTarget;
            }
            float from[vectorSize], to[vectorSize], v[vectorSize];
            vectorOf (start, from);
            vectorOf (target, to);
            // Gliding positions blend linearly. A value going from 0.2 to 0.6 is 0.3 at alfa 0.25.
            // Switching positions flip at alfa 0.5.
            for (int p = 0; p < vectorSize; ++p)
                v[p] = switchesWhole (p) ? (a < 0.5f ? from[p] : to[p]) : from[p] * (1.0f - a) + to[p] * a;

            // Values set from outside during the recall keep their value.
            if (nonInterpolatedPending.load())
                for (int p = 0; p < vectorSize; ++p)
                    if (excluded (vectorParameters[p]))
                        v[p] = getIndexedParameter (vectorParameters[p]);

            setAllParameter (v);

            // A super slider set from outside during the recall stops it.
            if (excluded (kSuperSlider))
                StopInterpolation();
        }
        // The tick is stored each time the gap has passed, even when alfa was already 1.
        interpolationStartTick.store (now);
    }

    // Presets 15 and 16 recalled with a mark start again at each end.
    if (alfa.load() == 1.0f)
    {
        const auto marked = [this] (int slot) {
            const std::lock_guard<std::mutex> lock (recordLock);
            return workingPresets[slot].state == 3;
        };
        // SetPreset with action 3 recalls the marked slot again from the current values. From a
        // real-time call it is deferred to the timer.
        if (targetPreset.load() == 15 && marked (15))
            SetPreset (15, 3);
        // alfa is read again, because the slot 15 recall just started may have changed it.
        if (alfa.load() == 1.0f && targetPreset.load() == 14 && marked (14))
            SetPreset (14, 3);
    }
}

//==============================================================================
// Super slider

void Zuveruva::MakeSuperSlider()
{
    // Inside a real-time block the mix waits for the message thread.
    if (! mayRunPresetWork())
    {
        // The slider value is read when the deferred work runs, not now.
        deferToTimer (workSuperSlider);
        return;
    }
    const PresetStepScope step (agitationStepLock);

    // Positions and cell states are copied once, so the bracket search and the mix use the same
    // values.
    const float x = superSlider.load();
    float positions[kNumSuperCells];
    int64_t states[kNumSuperCells];
    for (int c = 0; c < kNumSuperCells; ++c)
    {
        positions[c] = superCellPositions[c].load();
        states[c] = superStates[c].load();
    }

    SuperBracket bracket;
    // If no bracket is found for x, the parameters stay as they are.
    if (! FindSuperBracket (x, positions, states, bracket))
        return;
    // At x = 1 the upper preset is used whole. A weight below 0.01, or NaN, also counts as 0.
    double h = x == 1.0f ? 0.0 : bracket.lowerWeight;
    if (! (h >= 0.01))
        h = 0.0;

    ZuveruvaPreset upper, lower;
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        // Cell states are clamped to valid slots 0..15 before indexing.
        upper = workingPresets[juce::jlimit<int64_t> (0, 15, states[bracket.upper])];
        lower = workingPresets[juce::jlimit<int64_t> (0, 15, states[bracket.lower])];
    }

    // The nearer preset supplies the switching positions and the sync of the four agitation
    // speeds. At h = 0.5 or more it is the lower one.
    const ZuveruvaPreset& nearer = h >= 0.5 ? lower : upper;
    for (int i : { (int) kAgitation1Speed, (int) kAgitation2Speed, (int) kAgitation3Speed, (int) kAgitation4Speed })
        storeSyncRecord (syncControls[(size_t) i], nearer.syncTable[i]);

    float up[vectorSize], low[vectorSize], nearest[vectorSize], v[vectorSize];
    vectorOf (upper, up);
    vectorOf (lower, low);
    vectorOf (nearer, nearest);
    for (int p = 0; p < vectorSize; ++p)
        v[p] = switchesWhole (p) ? nearest[p] : (float) ((double) low[p] * h + (double) up[p] * (1.0 - h));

    setAllParameter (v);
}
