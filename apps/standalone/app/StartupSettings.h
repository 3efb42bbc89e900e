#pragma once
// What the window restores at start-up, read from the settings store and
// made safe to use: out-of-range choices and numbers that are not finite
// take their defaults, the effect's state is decoded, and the device setup
// is parsed through the XML checks. The window and the settings fuzz target
// share it; it needs no window and no device.
// Threads: message thread (it reads the store).
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace selvo
{
struct StartupSettings
{
    // -100 in either key centres the window.
    int windowX = -100, windowY = -100;
    bool centred() const noexcept { return windowX == -100 || windowY == -100; }

    int fileOption = 2;   // 0 overwrite, 1 append, 2 rename
    int bitsOption = 0;   // 0 16-bit, 1 24-bit, 2 32-bit float
    bool splitFiles = false;
    int srMode = 1;       // 0 or 1
    int srQuality = 1;    // 0 or 1
    int playMode = 0;     // 0 normal, 2 variable speed
    float variableSpeed = 1.0f;

    juce::String recentFiles;
    juce::File currentFile;  // the empty file unless "CurrentFiles" is a full path
    float beginLoop = 0.0f, endLoop = 1.0f;
    float gain = 0.8f;       // gain slider value 0..1
    bool timeOnCursor = false, timeOnMouse = true;

    juce::MemoryBlock filterState;                 // empty when absent or not base 64
    std::unique_ptr<juce::XmlElement> audioSetup;  // null when absent or refused

    // Reads every key; "audioSetup" only when the settings file is on disk.
    static StartupSettings read (const juce::PropertySet& settings, bool settingsOnDisk);
};
} // namespace selvo
