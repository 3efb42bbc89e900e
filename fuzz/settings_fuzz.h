#pragma once
// Entry point of the settings fuzz target, shared with the test that replays
// its seed corpus (message thread; HOME names the folder the settings go in).
#include <cstddef>
#include <cstdint>
#include <string>

// Writes `data` as the application's settings file, opens the settings store
// as the application does at start-up, reads everything the window restores
// (StartupSettings) and applies it headless: the effect's state to a spectral
// delay, the recent list, the sound-file check of the current file; then
// changes a key and saves. Returns what went wrong, or the empty text.
std::string settingsFuzzInput (const uint8_t* data, std::size_t size);
