// The LV2 entry of "Vokt Quarn": JUCE's LV2 descriptor with activation
// added. JUCE's client leaves an LV2 host's activate() empty, so a plug-in
// the host deactivates and activates again (before an export, after a
// session reload) would go on with whatever the frames before left in it:
// another frame grid, other smoothing and phases, so another render. Here
// the host's activate() also resets the processor (QuarnProcessor::reset),
// as the LV2 run model asks: the first run after it starts afresh.
//
// The build renames JUCE's entry point (lv2_descriptor is defined as
// vokt_juce_lv2_descriptor for this target's sources); this file, compiled
// without that name, exports the real one. JUCE's descriptor is copied with
// its instantiate, activate and cleanup wrapped; everything else,
// the state and the editor interfaces included, is JUCE's own.
//
// Threads: instantiate, activate and cleanup come from the host's
// instantiation threads, never while run() runs on the same instance (the
// LV2 threading rules); the table of instances is guarded by a mutex that
// run() never takes.
#undef lv2_descriptor

#include "QuarnProcessor.h"

#include <lv2/core/lv2.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

extern "C" const LV2_Descriptor* vokt_juce_lv2_descriptor (uint32_t index);

namespace
{
const LV2_Descriptor& juceDescriptor()
{
    static const LV2_Descriptor* const d = vokt_juce_lv2_descriptor (0);
    return *d;
}

// The processor JUCE's instance of each handle runs.
std::mutex instancesLock;
std::vector<std::pair<LV2_Handle, QuarnProcessor*>>& instances()
{
    static std::vector<std::pair<LV2_Handle, QuarnProcessor*>> table;
    return table;
}

QuarnProcessor* processorOf (LV2_Handle handle)
{
    const std::lock_guard<std::mutex> lock (instancesLock);
    for (const auto& entry : instances())
        if (entry.first == handle)
            return entry.second;
    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* features)
{
    // JUCE makes the processor on this thread, inside its instantiate.
    QuarnProcessor::takeMadeOnThisThread();
    const LV2_Handle handle = juceDescriptor().instantiate (&juceDescriptor(), rate, bundle, features);
    QuarnProcessor* const processor = QuarnProcessor::takeMadeOnThisThread();
    if (handle != nullptr && processor != nullptr)
    {
        const std::lock_guard<std::mutex> lock (instancesLock);
        instances().emplace_back (handle, processor);
    }
    return handle;
}

void activate (LV2_Handle handle)
{
    if (juceDescriptor().activate != nullptr)
        juceDescriptor().activate (handle);
    if (auto* processor = processorOf (handle))
        processor->reset();
}

void cleanup (LV2_Handle handle)
{
    // JUCE's client takes its listener off the processor on this thread,
    // while the message thread's tick may be walking the same list to tell
    // the host a value: the tick stops telling (and the one under way is
    // waited for, however long a busy machine makes it: the client's
    // listeners never block) before the instance goes.
    if (auto* processor = processorOf (handle))
        processor->setHostNotification (false, -1.0);
    {
        const std::lock_guard<std::mutex> lock (instancesLock);
        auto& table = instances();
        table.erase (std::remove_if (table.begin(), table.end(), [handle] (const auto& e) { return e.first == handle; }),
                     table.end());
    }
    juceDescriptor().cleanup (handle);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor descriptor = [] {
        LV2_Descriptor d = juceDescriptor();
        d.instantiate = instantiate;
        d.activate = activate;
        d.cleanup = cleanup;
        return d;
    }();
    return &descriptor;
}
