// libFuzzer target for the application's settings file: arbitrary bytes are
// written as "Vokt Selvo.settings" and go through the settings store's
// start-up (the check before JUCE parses them, a damaged file put aside) and
// everything the window restores from it, without a window or a device:
// window position, record and sample-rate options, play mode and speed, the
// recent list, the current file (through the sound-file check), its loop,
// the gain, the time flags, the device setup's XML and the effect's state,
// applied to a spectral delay. Then a key is changed and the store saved, so
// JUCE's writer parses every value kept. A damaged file must be reported
// once and kept beside; every restored value must be in its range; the store
// must save; otherwise the target aborts with what went wrong.
//
// Build and run (seed corpus in fuzz/corpus/settings, replayed by the
// application's tests), from the checkout:
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja
//       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOKT_SANITIZE=address -DVOKT_FUZZ=ON
//       -DVOKT_BUILD_TESTS=OFF -DVOKT_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target vokt_settings_fuzzer -j4
//   mkdir -p build/fuzz/corpus-settings
//   build/fuzz/fuzz/vokt_settings_fuzzer build/fuzz/corpus-settings
//       fuzz/corpus/settings -max_len=16384 -timeout=10 -max_total_time=600 2>fuzz-settings.log
// (each damaged input is reported on stderr, as the application does).
#include "settings_fuzz.h"

#include "AudioFileCheck.h"
#include "Dialogs.h"
#include "RariZuz.h"
#include "StartupSettings.h"
#include "StoredSettings.h"
#include "fuzz_support.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// Dialogs that answer at once and count the alerts.
struct CountingDialogs : Dialogs
{
    void showAlert (const juce::String&, const juce::String&) override { ++alerts; }
    bool askOkCancel (const juce::String&, const juce::String&, const juce::String&, const juce::String&) override
    {
        return false;
    }
    bool chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, juce::File&) override
    {
        return false;
    }
    bool chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, juce::File&) override
    {
        return false;
    }
    int alerts = 0;
};

struct Harness
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;  // the calling thread is the message thread
    RariZuz effect;
};

Harness& harness()
{
    static Harness h;
    return h;
}

bool in (int v, std::initializer_list<int> allowed)
{
    for (int a : allowed)
        if (v == a)
            return true;
    return false;
}

std::string check (const selvo::StartupSettings& r)
{
    if (! in (r.fileOption, { 0, 1, 2 }) || ! in (r.bitsOption, { 0, 1, 2 }) || ! in (r.srMode, { 0, 1 })
        || ! in (r.srQuality, { 0, 1 }) || ! in (r.playMode, { 0, 2 }))
        return "a restored choice out of range";
    for (float v : { r.variableSpeed, r.beginLoop, r.endLoop, r.gain })
        if (! std::isfinite (v))
            return "a restored number that is not finite";
    if (r.gain < 0.0f || r.gain > 1.0f)
        return "a restored gain out of 0..1";
    if (r.currentFile != juce::File() && ! juce::File::isAbsolutePath (r.currentFile.getFullPathName()))
        return "a current file without a full path";
    return {};
}
} // namespace

std::string settingsFuzzInput (const uint8_t* data, std::size_t size)
{
    auto& h = harness();
    const juce::String name ("Vokt Selvo");
    const auto file = selvo::StoredSettings::currentFile (name);
    const auto folder = file.getParentDirectory();
    folder.deleteRecursively();
    if (! folder.createDirectory() || ! file.replaceWithData (data, size))
        return "the settings file could not be written";

    CountingDialogs dialogs;
    ScopedDialogs scoped (dialogs);
    std::string problem;
    {
        auto* store = selvo::StoredSettings::getInstance();
        store->init (name);
        auto* props = store->getProps();
        if (props == nullptr)
            problem = "no settings after init";
        else
        {
            // An empty input leaves no file (JUCE deletes a file replaced with nothing).
            const auto kept = folder.getChildFile (file.getFileName() + ".damaged");
            const bool damaged = kept.existsAsFile();
            if (damaged != (dialogs.alerts == 1) || dialogs.alerts > 1)
                problem = "a damaged file not reported exactly once, or a sound one reported";
            else if (damaged == file.existsAsFile() && size > 0)
                problem = "a damaged file left in place, or a sound one moved";
            else if (damaged && props->getAllProperties().size() != 0)
                problem = "keys taken from a damaged file";

            const auto restored = selvo::StartupSettings::read (*props, store->getFile().existsAsFile());
            if (problem.empty())
                problem = check (restored);

            if (restored.filterState.getSize() > 0)
                h.effect.setStateInformation (restored.filterState.getData(), (int) restored.filterState.getSize());
            juce::RecentlyOpenedFilesList recent;
            recent.restoreFromString (restored.recentFiles);
            recent.setMaxNumberOfItems (10);
            (void) validateAudioFile (restored.currentFile);

            props->setValue ("windowX", 12);
            if (problem.empty() && ! store->save())
                problem = "the settings could not be saved again";
        }
        selvo::StoredSettings::deleteInstance();
    }
    folder.deleteRecursively();
    return problem;
}

// Only in the fuzz target: the tests that replay the corpus link several
// targets' entry points into one program.
#ifdef VOKT_FUZZER_MAIN
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The settings go into a folder of the fuzzer's own.
    static const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("vokt-settings-fuzz-" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, std::size_t size)
{
    return fuzz_support::reportProblem ("settings", settingsFuzzInput (data, size));
}
#endif
