// libFuzzer target for texts typed as parameter values: arbitrary bytes
// (UTF-8 or, where they are not, one character a byte; unfiltered) given to one parameter of the spectral delay or
// the crunch effect, as the host's text entry asks for their value
// (VoktParameter::getValueForText) and as a value label's text entry sets it
// (MyEffect::setParameterFromText), with the parameter in sync mode or not.
// After each input the host's value must be finite and in 0..1, every
// parameter finite and in 0..1, and the parameter's own text typed back in
// must give that text again (after one round: a text holding no number may
// move the value once; not in sync mode, where the text is a musical length
// and a typed number a time). Otherwise the target aborts with what went wrong.
// Each input starts from the factory state, so a finding reproduces from its
// input alone.
//
// The control target sends value texts too, ASCII only, among many other
// commands, and checks none of this; this one works the text parsing alone.
//
// Input: byte 0 = flags (ValueTextFuzzFlags in value_text_fuzz.h), bytes 1-2
// = parameter index (big-endian, modulo the effect's count), then the text.
//
// Build and run (seed corpus in fuzz/corpus/value_text, replayed by the
// crunch effect's tests; its files are written by the disabled test
// ValueTextCorpus.DISABLED_WriteSeeds), from the checkout:
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja
//       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOKT_SANITIZE=address -DVOKT_FUZZ=ON
//       -DVOKT_BUILD_TESTS=OFF -DVOKT_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target vokt_value_text_fuzzer -j4
//   mkdir -p build/fuzz/corpus-value_text
//   build/fuzz/fuzz/vokt_value_text_fuzzer build/fuzz/corpus-value_text fuzz/corpus/value_text
//       -max_len=256 -max_total_time=900
#include "value_text_fuzz.h"

#include "RariZuz.h"
#include "Utilities.h"
#include "VoktParameter.h"
#include "Zuveruva.h"
#include "fuzz_support.h"

#include <memory>
#include <vector>

namespace
{
std::vector<uint8_t> stateOf (MyEffect& e)
{
    juce::MemoryBlock chunk;
    e.getStateInformation (chunk);
    const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
    return { bytes, bytes + chunk.getSize() };
}

struct Harness
{
    Harness()
    {
        SetUtilSampleRate (44100);
        delay = std::make_unique<RariZuz>();
        crunch = std::make_unique<Zuveruva>();
        MyEffect* effects[] = { delay.get(), crunch.get() };
        for (int k = 0; k < 2; ++k)
        {
            MyEffect& e = *effects[k];
            e.stopThreads();
            e.setRateAndBufferSizeDetails (44100.0, 256);
            e.prepareToPlay (44100.0, 256);
            factory[k] = stateOf (e);
        }
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime; // the calling thread is the message thread
    std::unique_ptr<RariZuz> delay;
    std::unique_ptr<Zuveruva> crunch;
    std::vector<uint8_t> factory[2];
};

Harness& harness()
{
    static Harness h;
    return h;
}

// The text of `n` bytes: UTF-8 where they are, else one character per byte
// (as from an 8-bit encoding). A juce::String holds valid UTF-8 only:
// JUCE steps over a multi-byte character cut off at the end of its bytes
// and past the terminator, which is why every text read from bytes is
// checked before it becomes one.
juce::String textOf (const uint8_t* p, std::size_t n)
{
    const auto* chars = reinterpret_cast<const char*> (p);
    if (juce::CharPointer_UTF8::isValidString (chars, (int) n))
        return juce::String::fromUTF8 (chars, (int) n);
    juce::String text;
    for (std::size_t k = 0; k < n && p[k] != 0; ++k)
        text += juce::String::charToString ((juce::juce_wchar) p[k]);
    return text;
}

std::string parametersProblem (MyEffect& e)
{
    for (int i = 0; i < e.getMyNumParameters(); ++i)
    {
        const float v = e.getIndexedParameter (i);
        if (! (v >= 0.0f && v <= 1.0f))
            return "parameter " + std::to_string (i) + " outside 0..1";
    }
    return {};
}
} // namespace

std::string valueTextFuzzInput (const uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 4096)
        return {};
    Harness& h = harness();
    const uint8_t flags = data[0];
    const int which = (flags & valueTextCrunch) != 0 ? 1 : 0;
    MyEffect& e = which == 0 ? static_cast<MyEffect&> (*h.delay) : static_cast<MyEffect&> (*h.crunch);
    e.setStateInformation (h.factory[which].data(), (int) h.factory[which].size());
    e.timerCallback();

    const int i = ((data[1] << 8) | data[2]) % e.getMyNumParameters();
    const juce::String text = textOf (data + 3, size - 3);
    const std::string where = " (parameter " + std::to_string (i) + ")";

    if ((flags & valueTextSynced) != 0 && e.GetSyncAble (i))
        e.SetSyncMode (i, true);

    if (auto* parameter = e.getVoktParameter (i))
    {
        const float hostValue = parameter->getValueForText (text);
        if (! (hostValue >= 0.0f && hostValue <= 1.0f))
            return "the host's value for a text is outside 0..1" + where;
        (void) parameter->getText (hostValue, 64);
    }

    e.setParameterFromText (i, text);
    std::string problem = parametersProblem (e);
    if (! problem.empty())
        return "after the typed text: " + problem;

    // The parameter's own text typed back in.
    e.setParameterFromText (i, e.getIndexedParameterText (i));
    const juce::String shown = e.getIndexedParameterText (i);
    e.setParameterFromText (i, shown);
    problem = parametersProblem (e);
    if (! problem.empty())
        return "after its own text: " + problem;
    // A synced parameter shows a musical length ("3 bars", "T/16") while a
    // typed number is a time in seconds, snapped to the length below it: its
    // own text typed back is another length, which is as meant.
    const juce::String again = e.getIndexedParameterText (i);
    if (again != shown && ! e.GetSyncMode (i))
        return "its own text \"" + shown.toStdString() + "\" typed in shows \"" + again.toStdString() + "\"" + where;
    return {};
}

// Only in the fuzz target: the tests that replay the corpus link several
// targets' entry points into one program.
#ifdef VOKT_FUZZER_MAIN
// Both effects are built before the first input (see control_fuzz.cpp).
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, std::size_t size)
{
    return fuzz_support::reportProblem ("value text", valueTextFuzzInput (data, size));
}
#endif
