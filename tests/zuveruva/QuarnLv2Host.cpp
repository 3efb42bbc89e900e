// The built LV2 bundle of "Vokt Quarn" driven in this process as an LV2 host
// drives it: the library loaded, its entry point asked for the descriptor,
// an instance made with the features JUCE's client needs, its ports
// connected, activated, run in blocks, deactivated and activated again, its
// state saved and restored through the state interface. The host sends
// values as patch:Set messages and reads the plug-in's own from its output.
// The LV2 headers' iteration macros declare their variables in parentheses.
#pragma GCC diagnostic ignored "-Wparentheses"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
const juce::String uri (VOKT_QUARN_URI);
constexpr double rate = 48000.0;
constexpr int maxBlock = 8192;

// The bundle's library and its descriptor, for the whole test program.
const LV2_Descriptor* descriptor()
{
    static const LV2_Descriptor* d = [] () -> const LV2_Descriptor* {
        const auto library = juce::File (VOKT_QUARN_LV2).getChildFile ("libVokt Quarn.so");
        void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return nullptr;
        auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (handle, "lv2_descriptor"));
        return entry != nullptr ? entry (0) : nullptr;
    }();
    return d;
}

// The host's URI map, shared by every instance.
struct UridMap
{
    static LV2_URID map (LV2_URID_Map_Handle h, const char* text)
    {
        auto& self = *static_cast<UridMap*> (h);
        const std::lock_guard<std::mutex> lock (self.mutex);
        auto it = self.ids.find (text);
        if (it == self.ids.end())
            it = self.ids.emplace (text, (LV2_URID) self.ids.size() + 1).first;
        return it->second;
    }
    LV2_URID operator() (const char* text) { return map (this, text); }
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature { this, &UridMap::map };
};
UridMap& urids()
{
    static UridMap m;
    return m;
}

// One instance with its ports: 2 main and 2 side-chain inputs, 2 outputs,
// the event input and output, latency, freewheeling and enabled.
class Instance
{
public:
    explicit Instance (int block) : hostBlock (block)
    {
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids() (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       urids() (LV2_ATOM__Int), &maxBlockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
        handle = descriptor()->instantiate (descriptor(), rate, juce::File (VOKT_QUARN_LV2).getFullPathName().toRawUTF8(), features);
        if (handle == nullptr)
            return;
        for (auto& a : audio)
            a.assign ((size_t) maxBlock, 0.0f);
        for (uint32_t p = 0; p < 6; ++p)
            descriptor()->connect_port (handle, p, audio[p].data());
        input.assign (65536, 0);
        output.assign (65536, 0);
        descriptor()->connect_port (handle, 6, input.data());
        descriptor()->connect_port (handle, 7, output.data());
        descriptor()->connect_port (handle, 8, &latency);
        descriptor()->connect_port (handle, 9, &freeWheeling);
        descriptor()->connect_port (handle, 10, &enabled);
        lv2_atom_forge_init (&forge, &urids().feature);
    }

    ~Instance()
    {
        if (handle != nullptr)
            descriptor()->cleanup (handle);
    }

    bool valid() const { return handle != nullptr; }
    void activate() { descriptor()->activate (handle); }
    void deactivate() { descriptor()->deactivate (handle); }

    // The next block's patch:Set of parameter index to a host value.
    void set (int index, float value) { pending.emplace_back (index, value); }

    // One block of n samples: in is copied to both main inputs, the main
    // outputs are returned; the plug-in's reported values are collected.
    std::vector<float> run (const float* in, int n)
    {
        lv2_atom_forge_set_buffer (&forge, input.data(), input.size());
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [index, value] : pending)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids() (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids() (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids() ((uri + ":p" + juce::String (index)).toRawUTF8()));
            lv2_atom_forge_key (&forge, urids() (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.size = (uint32_t) (output.size() - sizeof (LV2_Atom));
        out->atom.type = urids() (LV2_ATOM__Chunk);

        for (int c = 0; c < 2; ++c)
            std::copy (in, in + n, audio[(size_t) c].data());
        descriptor()->run (handle, (uint32_t) n);

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids() (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids() (LV2_PATCH__property), &property, urids() (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && value->type == urids() (LV2_ATOM__Float))
                reported[reinterpret_cast<const LV2_Atom_URID*> (property)->body] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
        return std::vector<float> (audio[4].data(), audio[4].data() + n);
    }

    // The main output for an input signal, in blocks of the host's size.
    std::vector<float> render (const std::vector<float>& in)
    {
        std::vector<float> out;
        for (size_t at = 0; at < in.size(); at += (size_t) hostBlock)
        {
            const int n = (int) std::min ((size_t) hostBlock, in.size() - at);
            const auto block = run (in.data() + at, n);
            out.insert (out.end(), block.begin(), block.end());
        }
        return out;
    }

    // The value the plug-in last reported for parameter index, or NaN.
    float reportedValue (int index)
    {
        const auto it = reported.find (urids() ((uri + ":p" + juce::String (index)).toRawUTF8()));
        return it == reported.end() ? std::nanf ("") : it->second;
    }

    // Runs silent blocks until the plug-in has reported every one of the 37
    // values (its timer tells them), for at most 15 s.
    bool waitForReports (int count = 37)
    {
        const std::vector<float> silence ((size_t) hostBlock, 0.0f);
        for (int k = 0; k < 1500; ++k)
        {
            run (silence.data(), hostBlock);
            int known = 0;
            for (int i = 0; i < 37; ++i)
                known += std::isnan (reportedValue (i)) ? 0 : 1;
            if (known >= count)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock saved;
        auto* state = static_cast<const LV2_State_Interface*> (descriptor()->extension_data (LV2_STATE__interface));
        state->save (handle, &Instance::store, &saved, 0, nullptr);
        return saved;
    }

    void restoreState (const juce::MemoryBlock& saved)
    {
        auto* state = static_cast<const LV2_State_Interface*> (descriptor()->extension_data (LV2_STATE__interface));
        state->restore (handle, &Instance::retrieve, const_cast<juce::MemoryBlock*> (&saved), 0, nullptr);
    }

    float latency = 0.0f;

private:
    // The state's one property, kept as its bytes (a string).
    static LV2_State_Status store (LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t)
    {
        static_cast<juce::MemoryBlock*> (h)->replaceAll (value, size);
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto* saved = static_cast<juce::MemoryBlock*> (h);
        if (key != urids() ((uri + ":StateString").toRawUTF8()) || saved->getSize() == 0)
            return nullptr;
        *size = saved->getSize();
        *type = urids() (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return saved->getData();
    }

    int hostBlock;
    int32_t maxBlockLength = maxBlock;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature { LV2_URID__map, &urids().feature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Handle handle = nullptr;
    std::vector<float> audio[6];
    std::vector<uint8_t> input, output;
    float freeWheeling = 0.0f, enabled = 1.0f;
    LV2_Atom_Forge forge {};
    std::vector<std::pair<int, float>> pending;
    std::map<LV2_URID, float> reported;
};

std::vector<float> testSignal (int length)
{
    std::vector<float> s ((size_t) length);
    juce::Random random (7);
    for (int t = 0; t < length; ++t)
        s[(size_t) t] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t / rate)
                        + 0.1f * (2.0f * random.nextFloat() - 1.0f);
    return s;
}

// Two renders of one input with the same settings, the host deactivating and
// activating the plug-in between them (as before an export): the same
// output to the bit. Without the activation resetting it, the second render
// would start from the frame grid, smoothing and phases the first left.
TEST (QuarnLv2Host, RendersAfterTheHostDeactivatesAndActivatesAreTheSame)
{
    ASSERT_NE (descriptor(), nullptr) << "could not load the bundle in " << VOKT_QUARN_LV2;
    Instance plugin (256);
    ASSERT_TRUE (plugin.valid());
    plugin.activate();
    plugin.set (5, 0.6f); // Amplitude
    plugin.set (6, 0.4f); // Frequency
    // Not a whole number of blocks or frames: the rings keep a remainder.
    const auto in = testSignal (2 * (int) rate + 77);
    const auto first = plugin.render (in);
    double level = 0.0;
    for (float x : first)
        level += (double) x * x;
    EXPECT_GT (std::sqrt (level / (double) first.size()), 0.01);

    for (int run = 2; run <= 3; ++run)
    {
        plugin.deactivate();
        plugin.activate();
        EXPECT_TRUE (plugin.render (in) == first) << "render " << run;
    }
    plugin.deactivate();
}

// An impulse comes out exactly the reported latency later at host blocks of
// 32, 64, 1000 and 8192 samples, after an activation, and after the state is
// restored into a new instance (a session reloaded). Mix 0 makes the effect
// a pure delay.
TEST (QuarnLv2Host, AnImpulseComesOutExactlyAtTheReportedLatency)
{
    ASSERT_NE (descriptor(), nullptr);
    auto delayOf = [] (Instance& plugin, int at) {
        std::vector<float> in ((size_t) (at + 2 * maxBlock), 0.0f);
        in[(size_t) at] = 1.0f;
        const auto out = plugin.render (in);
        int found = -1, peaks = 0;
        for (size_t t = 0; t < out.size(); ++t)
            if (std::abs (out[t]) > 1.0e-3f)
            {
                ++peaks;
                found = found < 0 ? (int) t : found;
                EXPECT_NEAR (out[t], 1.0f, 1.0e-5f);
            }
        EXPECT_EQ (peaks, 1);
        return found < 0 ? -1 : found - at;
    };

    for (int block : { 32, 64, 1000, 8192 })
    {
        SCOPED_TRACE (testing::Message() << "block " << block);
        juce::MemoryBlock saved;
        {
            Instance plugin (block);
            ASSERT_TRUE (plugin.valid());
            plugin.activate();
            plugin.set (7, 0.0f); // Mix
            EXPECT_EQ (delayOf (plugin, 1001), 127);
            EXPECT_EQ ((int) plugin.latency, 127);
            plugin.deactivate();
            plugin.activate();
            EXPECT_EQ (delayOf (plugin, 555), 127);
            saved = plugin.saveState();
            plugin.deactivate();
        }
        ASSERT_GT (saved.getSize(), 0u);
        Instance reloaded (block);
        ASSERT_TRUE (reloaded.valid());
        reloaded.restoreState (saved);
        reloaded.activate();
        EXPECT_EQ (delayOf (reloaded, 4321), 127);
        EXPECT_EQ ((int) reloaded.latency, 127);
        reloaded.deactivate();
    }
}

// A host that never asks is told every value the plug-in runs: after it is
// made, and after a state restore (here values another instance ran).
TEST (QuarnLv2Host, TheHostIsToldEveryRunningValueAtStartAndAfterARestore)
{
    ASSERT_NE (descriptor(), nullptr);
    Instance plugin (512);
    ASSERT_TRUE (plugin.valid());
    plugin.activate();
    ASSERT_TRUE (plugin.waitForReports());
    EXPECT_NEAR (plugin.reportedValue (4), 5.0f / 11.0f, 1.0e-6f); // Bands
    EXPECT_NEAR (plugin.reportedValue (8), 0.8f, 1.0e-6f);          // Gain

    juce::MemoryBlock saved;
    {
        Instance other (512);
        ASSERT_TRUE (other.valid());
        other.activate();
        other.set (8, 0.3f);
        other.set (9, 0.25f);
        const std::vector<float> silence (512, 0.0f);
        other.run (silence.data(), 512);
        saved = other.saveState();
        other.deactivate();
    }
    plugin.restoreState (saved);
    const std::vector<float> silence (512, 0.0f);
    bool told = false;
    for (int k = 0; k < 1500 && ! told; ++k)
    {
        plugin.run (silence.data(), 512);
        told = std::abs (plugin.reportedValue (8) - 0.3f) < 1.0e-6f && std::abs (plugin.reportedValue (9) - 0.25f) < 1.0e-6f;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_TRUE (told) << plugin.reportedValue (8) << " " << plugin.reportedValue (9);
    plugin.deactivate();
}

// The bundle's description: each control labelled by its name without
// trailing blanks, and declaring as its default the value a new instance
// runs (what the plug-in reports once made).
TEST (QuarnLv2Host, EveryControlDeclaresTheValueOfANewInstance)
{
    ASSERT_NE (descriptor(), nullptr);
    Instance plugin (512);
    ASSERT_TRUE (plugin.valid());
    plugin.activate();
    ASSERT_TRUE (plugin.waitForReports());

    const auto ttl = juce::File (VOKT_QUARN_LV2).getChildFile ("dsp.ttl").loadFileAsString();
    for (int i = 0; i < 37; ++i)
    {
        SCOPED_TRACE (i);
        const auto control = ttl.fromFirstOccurrenceOf ("plug:p" + juce::String (i) + "\n", false, false)
                                 .upToFirstOccurrenceOf ("\n\n", false, false);
        ASSERT_TRUE (control.contains ("a lv2:Parameter"));
        const auto label = control.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        EXPECT_EQ (label, label.trimEnd());
        const float declared = control.fromFirstOccurrenceOf ("lv2:default ", false, false).getFloatValue();
        EXPECT_NEAR (declared, plugin.reportedValue (i), 1.0e-5f);
    }
    EXPECT_TRUE (ttl.contains ("rdfs:label \"Sample\" ;"));
    plugin.deactivate();
}
} // namespace
