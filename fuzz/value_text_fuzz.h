#pragma once
// Entry point of the value-text fuzz target, shared with the test that
// replays its seed corpus (message thread).
#include <cstddef>
#include <cstdint>
#include <string>

// Gives the text of `data` (see value_text_fuzz.cpp for the layout) to one
// parameter of one of the two effects, as a host asks for its value and as
// a value label sets it. Returns what went wrong, or the empty text.
std::string valueTextFuzzInput (const uint8_t* data, std::size_t size);

// Flags of an input's first byte.
enum ValueTextFuzzFlags : uint8_t
{
    valueTextCrunch = 1,  // the crunch effect (else the spectral delay)
    valueTextSynced = 2   // the parameter in sync mode first, where it can be
};
