/*
 * Converts the spectral delay's normalised 0..1 parameter values to display texts and back, steps
 * those texts up and down, and maps values to the linear quantities the engine uses. Each parser
 * reads the leading number with readNumber, maps it back to 0..1 and writes *v through
 * storeFinite, so an unreadable text or a non-finite result leaves *v as it was. Each Inc/Dec
 * reads the shown text, adds a step, clips it to the family's range and rewrites the text in that
 * family's format. Delay and frequency texts scale with the shared rate fSampleRate, so the same
 * text gives a different value after the rate changes.
 */
#include "RariZuzValues.h"

#include "Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// A normalised input: NaN as 0, otherwise limited to 0..1.
float normalised (float v) noexcept
{
    // NaN is the only float unequal to itself, so v != v catches it before Clip.
    return v != v ? 0.0f : Clip (0.0f, 1.0f, v);
}

// The number at the start of a text; false when there is none.
bool readNumber (const char* text, float* value)
{
    float v = 0.0f;
    // A NaN parsed from the text counts as no number, so callers keep their value.
    if (text == nullptr || mySscanf (text, "%f", &v) != 1 || v != v)
        return false;
    *value = v;
    return true;
}

bool startsWith (const char* text, const char* prefix) noexcept
{
    // Only the prefix's length is compared, so "-40 dB" and "-400" both match "-40"; a null text
    // never matches.
    return text != nullptr && std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

// Stores a parsed value only when it is a finite number.
void storeFinite (float value, float* v) noexcept
{
    // A null target is ignored, and infinite or NaN results, such as those from dividing by a zero
    // rate, never reach *v.
    if (v != nullptr && IsFiniteValue (value))
        *v = value;
}

// A whole-number text of a value that rounds to zero from below would read
// "-0": write 0 instead.
float noNegativeZero (float x) noexcept
{
    // "%4.0f" prints -0.3 as "-0"; returning 0 makes the text read "   0" instead.
    return (x < 0.0f && x > -0.5f) ? 0.0f : x;
}

void writeText (char* text, const char* literal)
{
    // Bounded by valueTextSize, the buffer size the header requires of callers.
    std::snprintf (text, valueTextSize, "%s", literal);
}

// Reads the number of a text, steps it and limits it. False when the text
// holds no number. `bottomPrefix` (may be null) names a text that counts as
// the bottom of the range whatever follows it.
bool stepNumber (const char* text, const char* bottomPrefix, const char* bottomPrefix2,
                 float lo, float hi, float step, float* result)
{
    float x = 0.0f;
    // A text starting with a bottom prefix counts as lo without parsing, so the bottom text steps
    // even where sscanf cannot read it, as with the minus-infinity text.
    if ((bottomPrefix != nullptr && startsWith (text, bottomPrefix))
        || (bottomPrefix2 != nullptr && startsWith (text, bottomPrefix2)))
        x = lo;
    else if (! readNumber (text, &x))
        return false;
    *result = Clip (lo, hi, x + step);
    // Example: amplitude text "-39 dB" with step -3 gives -42, clipped to -40.
    return true;
}

void stepPlain (char* text, float lo, float hi, float step, const char* format)
{
    float x = 0.0f;
    // A text holding no number is left untouched.
    if (stepNumber (text, nullptr, nullptr, lo, hi, step, &x))
        mySprintf (text, format, noNegativeZero (x));
}

//==============================================================================
void writeAmplitudeDb (float db, char* text)
{
    // Everything at or below -40 shows as the fixed bottom text, which AmplitudeStrToFloat matches
    // by prefix.
    if (db <= -40.0f)
        writeText (text, "-40 dB");
    else
        mySprintf (text, "%4.0f dB", noNegativeZero (db));
}

void stepAmplitude (char* text, float step)
{
    float db = 0.0f;
    if (stepNumber (text, "-40", nullptr, -40.0f, 0.0f, step, &db))
        writeAmplitudeDb (db, text);
}

// The first two bytes of the UTF-8 text "-\u221e" (minus infinity).
constexpr char minusInfinityPrefix[] = { '-', '\xe2', 0 };

void writeGainDb (float db, char* text)
{
    if (db <= -96.0f)
        writeText (text, "-96 dB");
    else
        mySprintf (text, "%4.0f dB", noNegativeZero (db));
}

void stepGain (char* text, float step)
{
    float db = 0.0f;
    // "-∞ dB", which readNumber rejects, matches the second prefix and counts as -96, so stepping
    // up by 1 gives "-95 dB".
    if (stepNumber (text, "-96", minusInfinityPrefix, -96.0f, 24.0f, step, &db))
        writeGainDb (db, text);
}

float halfSampleRate() noexcept
{
    return static_cast<float> (fSampleRate) / 2.0f;
}
} // namespace

float DelayLineSeconds() noexcept
{
    // The line holds the frames of 10 s at 44.1 kHz, whatever the rate.
    const float rate = fSampleRate.load (std::memory_order_relaxed);
    // Example: at 48 kHz, 441000 / 48000 = 9.1875 s; a zero, negative or non-finite rate falls
    // back to 10 s, the span at 44.1 kHz.
    return rate > 0.0f && std::isfinite (rate) ? 441000.0f / rate : 10.0f;
}

//==============================================================================
// Amplitude

void FloatToAmplitudeStr (float v, char* text)
{
    v = normalised (v);
    // v = 0.5 gives -40 + 20 = " -20 dB"; 0 takes the literal bottom text.
    if (v == 0.0f)
        writeText (text, "-40 dB");
    else
        mySprintf (text, "%4.0f dB", noNegativeZero (-40.0f + 40.0f * v));
}

void AmplitudeStrToFloat (const char* text, float* v)
{
    // Any text beginning "-40", the bottom text included, maps to 0.
    if (startsWith (text, "-40"))
    {
        storeFinite (0.0f, v);
        return;
    }
    float db = 0.0f;
    // "-20 dB" gives (-20 + 40) / 40 = 0.5; numbers outside -40..0 are clipped first, so "+6"
    // gives 1.
    if (readNumber (text, &db))
        storeFinite (Clip (0.0f, 1.0f, (Clip (-40.0f, 0.0f, db) + 40.0f) / 40.0f), v);
}

void IncAmplitude (char* text, bool flag) { stepAmplitude (text, flag ? 3.0f : 1.0f); }
void DecAmplitude (char* text, bool flag) { stepAmplitude (text, flag ? -3.0f : -1.0f); }

// v = 0.5 gives 10^-1 = 0.1; NaN is normalised to 0 and gives 0.01.
void FloatToAmplitude (float v, float* out)
{
    *out = std::pow (10.0f, 2.0f * normalised (v) - 2.0f);
}

//==============================================================================
// Angle

void FloatToAngleStr (float v, char* text)
{
    // v = 0.5 gives 0 degrees and v = 0 gives -90.
    mySprintf (text, "%3.0f d", noNegativeZero (-90.0f + 180.0f * normalised (v)));
}

void AngleStrToFloat (const char* text, float* v)
{
    float degrees = 0.0f;
    // "-45" gives 45 / 180 = 0.25.
    if (readNumber (text, &degrees))
        storeFinite ((degrees + 90.0f) / 180.0f, v);
}

void IncAngle (char* text, bool flag) { stepPlain (text, -90.0f, 90.0f, flag ? 1.0f : 10.0f, "%3.0f"); }
void DecAngle (char* text, bool flag) { stepPlain (text, -90.0f, 90.0f, flag ? -1.0f : -10.0f, "%3.0f"); }

//==============================================================================
// Pan

void FloatToPanStr (float v, char* text)
{
    // v = 0.25 gives -100 + 50 = "-50".
    mySprintf (text, "%3.0f", noNegativeZero (-100.0f + 200.0f * normalised (v)));
}

void PanStrToFloat (const char* text, float* v)
{
    float pan = 0.0f;
    if (readNumber (text, &pan))
        storeFinite ((pan + 100.0f) / 200.0f, v);
}

// Pan "95" stepped by 10 gives 105, clipped to 100.
void IncPan (char* text, bool flag) { stepPlain (text, -100.0f, 100.0f, flag ? 1.0f : 10.0f, "%3.0f"); }
void DecPan (char* text, bool flag) { stepPlain (text, -100.0f, 100.0f, flag ? -1.0f : -10.0f, "%3.0f"); }

//==============================================================================
// Width

void FloatToWidthStr (float v, char* text) { FloatToPerCentStr (v, text); }
void WidthStrToFloat (const char* text, float* v) { PerCentStrToFloat (text, v); }
void IncWidth (char* text, bool flag) { IncPerCent (text, flag); }
void DecWidth (char* text, bool flag) { DecPerCent (text, flag); }

//==============================================================================
// Delay

void FloatToDelay (float v, float* out)
{
    *out = v < 0.001f ? 0.0f : v * v;
}

// NaN fails d >= 0 too, so it maps to 0 like negatives.
void DelayToFloat (float d, float* out)
{
    *out = d >= 0.0f ? std::sqrt (d) : 0.0f;
}

void FloatToDelayStr (float v, char* text)
{
    float d = 0.0f;
    // v = 0.5 gives coordinate 0.25; at 48 kHz the text is 9.1875 x 0.25 = " 2.30 s".
    FloatToDelay (normalised (v), &d);
    mySprintf (text, "%5.2f s", DelayLineSeconds() * d);
}

void DelayStrToFloat (const char* text, float* v)
{
    float seconds = 0.0f;
    if (readNumber (text, &seconds))
    {
        // "2.30" at 48 kHz gives q = 0.2503 and sqrt 0.5003, the inverse of FloatToDelayStr up to
        // its two-decimal rounding.
        const float q = seconds / DelayLineSeconds();
        storeFinite (q < 0.0f ? 0.0f : std::sqrt (q), v);
    }
}

// The upper bound follows the current rate: at 48 kHz, "9.10" plus 0.1 clips to 9.1875, shown as "
// 9.19".
void IncDelay (char* text, bool flag) { stepPlain (text, 0.0f, DelayLineSeconds(), flag ? 1.0f : 0.1f, "%5.2f"); }
void DecDelay (char* text, bool flag) { stepPlain (text, 0.0f, DelayLineSeconds(), flag ? -1.0f : -0.1f, "%5.2f"); }

//==============================================================================
// Frequency

void FloatToFreqStr (float v, char* text)
{
    const float c = normalised (v);
    // Squared like the delay: at 48 kHz, v = 0.5 gives 0.25 x 24000 = " 6000".
    mySprintf (text, "%5.0f", c * c * halfSampleRate());
}

void FreqStrToFloat (const char* text, float* v)
{
    float hz = 0.0f;
    if (readNumber (text, &hz))
    {
        const float q = hz / halfSampleRate();
        // A negative frequency maps to 0; with a zero rate q is infinite or NaN, and storeFinite
        // drops it.
        storeFinite (q < 0.0f ? 0.0f : std::sqrt (q), v);
    }
}

void IncFreq (char* text, bool flag) { stepPlain (text, 0.0f, halfSampleRate(), flag ? 1.0f : 10.0f, "%5.0f"); }
void DecFreq (char* text, bool flag) { stepPlain (text, 0.0f, halfSampleRate(), flag ? -1.0f : -10.0f, "%5.0f"); }

//==============================================================================
// Output gain

void FloatToGainACStr (float v, char* text)
{
    v = normalised (v);
    // 120 dB spread over 0..1: v = 0.8 gives 0 dB and v = 0.5 gives -36 dB.
    if (v == 0.0f)
        writeText (text, "-96 dB");
    else
        mySprintf (text, "%4.0f dB", noNegativeZero (-96.0f + 120.0f * v));
}

void GainACStrToFloat (const char* text, float* v)
{
    if (startsWith (text, "-96"))
    {
        storeFinite (0.0f, v);
        return;
    }
    float db = 0.0f;
    // "0 dB" gives 96 / 120 = 0.8, the value FloatToACGain turns into unity gain.
    if (readNumber (text, &db))
        storeFinite (Clip (0.0f, 1.0f, (Clip (-96.0f, 24.0f, db) + 96.0f) / 120.0f), v);
}

// The upward step with the flag is 6 dB, like the downward one: a finer step
// would be lost in the whole-decibel text.
void IncGainAC (char* text, bool flag) { stepGain (text, flag ? 6.0f : 1.0f); }
void DecGainAC (char* text, bool flag) { stepGain (text, flag ? -6.0f : -1.0f); }

// v = 0 gives 10^-4.8, about 1.6e-5 (-96 dB), and v = 1 gives 10^1.2, about 15.8 (+24 dB).
void FloatToACGain (float v, float* out)
{
    *out = std::pow (10.0f, 6.0f * normalised (v) - 4.8f);
}

//==============================================================================
// Band count

void FFTStrToFloat (const char* text, float* v, short n)
{
    // atol reads the leading digits; a null or non-numeric text gives 0 and so index 0. Unlike the
    // other parsers, this one always writes *v.
    const long count = text != nullptr ? std::atol (text) : 0;
    int index = 9;
    long limit = 128;
    // limit doubles with h through 128, 256, ... 32768 for h = 0..8, and a count above 32768 keeps
    // index 9. Example: "1024" stops at h = 3, and with n = 10 gives 3 / 9 = 0.333.
    for (int h = 0; h < 9; ++h, limit *= 2)
    {
        if (count <= limit)
        {
            index = h;
            break;
        }
    }
    *v = n <= 1 ? 0.0f : Clip (0.0f, 1.0f, static_cast<float> (index) / static_cast<float> (n - 1));
}
