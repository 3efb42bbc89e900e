#include "StartupSettings.h"

#include "OutsideFiles.h"

#include <cmath>

namespace selvo
{
namespace
{
int choice (const juce::PropertySet& s, const char* key, int fallback, std::initializer_list<int> allowed)
{
    const int v = s.getIntValue (key, fallback);
    for (int a : allowed)
        if (v == a)
            return v;
    return fallback;
}

// A finite double within lo..hi narrowed to float, else fallback.
float number (const juce::PropertySet& s, const char* key, double fallback, double lo, double hi)
{
    const double v = s.getDoubleValue (key, fallback);
    return (float) (std::isfinite (v) && v >= lo && v <= hi ? v : fallback);
}

// JUCE's base-64 text: the byte count, a dot, then the digits. JUCE sizes the
// block from the count before it reads a digit, so a count that the digits
// cannot fill (or a negative one) is refused first.
bool decodeState (const juce::String& text, juce::MemoryBlock& out)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 10 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;
    const juce::int64 count = text.substring (0, dot).getLargeIntValue();
    const juce::int64 digits = text.length() - dot - 1;
    if (count > digits * 6 / 8)
        return false;
    return out.fromBase64Encoding (text);
}
} // namespace

StartupSettings StartupSettings::read (const juce::PropertySet& s, bool settingsOnDisk)
{
    StartupSettings r;
    r.windowX = s.getIntValue ("windowX", -100);
    r.windowY = s.getIntValue ("windowY", -100);
    r.fileOption = choice (s, "fileOption", 2, { 0, 1, 2 });
    r.bitsOption = choice (s, "bitsOption", 0, { 0, 1, 2 });
    r.splitFiles = s.getBoolValue ("splitFiles", false);
    r.srMode = s.getIntValue ("srMode", 1) != 0 ? 1 : 0;
    r.srQuality = choice (s, "srQuality", 1, { 0, 1 });
    r.playMode = choice (s, "playMode", 0, { 0, 2 });
    // A speed is a ratio of a few times at most; far beyond is no speed.
    r.variableSpeed = number (s, "variableSpeed", 1.0, -1000.0, 1000.0);

    r.recentFiles = s.getValue ("RecentFiles");
    const auto currentPath = s.getValue ("CurrentFiles");
    r.currentFile = juce::File::isAbsolutePath (currentPath) ? juce::File (currentPath) : juce::File();
    // Loop ends in seconds: up to the longest file the player reads (about a year at 44.1 kHz is far beyond).
    r.beginLoop = number (s, "BeginLoop", 0.0, 0.0, 1.0e9);
    r.endLoop = number (s, "EndLoop", 1.0, 0.0, 1.0e9);
    r.gain = number (s, "Gain", 0.8, 0.0, 1.0);
    r.timeOnCursor = s.getBoolValue ("TimeOnCursor", false);
    r.timeOnMouse = s.getBoolValue ("TimeOnMouse", true);

    const auto text = s.getValue ("filterState");
    if (! decodeState (text, r.filterState))
        r.filterState.reset();

    if (settingsOnDisk)
        r.audioSetup = parseCheckedXml (s.getValue ("audioSetup")).xml;
    return r;
}
} // namespace selvo
