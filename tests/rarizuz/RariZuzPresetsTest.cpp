// Presets of the spectral delay: factory values, timed recall (driven by an
// injected clock and the agitator step called by hand), save, reset,
// randomised presets 15 and 16, the super slider, and pasted presets.
#include "RariZuz.h"
#include "RariZuzStateCheck.h"
#include "Utilities.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
double clockMs = 1000.0;
double testClock() { return clockMs; }

// Copies the raw bytes of a stored preset into a struct, so tests can read its fields. The pointer
// must reach sizeof (RariZuzPreset) bytes.
RariZuzPreset presetOf (const unsigned char* bytes)
{
    RariZuzPreset p;
    std::memcpy (static_cast<void*> (&p), bytes, sizeof p);
    return p;
}

// Each test gets a fresh engine whose clock reads clockMs. SetUp resets that clock to 1000 ms, so
// a recall started before any step begins at 1000.
struct Presets : ::testing::Test
{
    void SetUp() override
    {
        SetUtilSampleRate (44100);
        clockMs = 1000.0;
        e.setMillisecondClock (testClock);
    }

    // Moves the clock on and runs one step of the agitator thread.
    void step (double ms)
    {
        clockMs += ms;
        e.threadCallback();
    }

    float value (int i) { return e.getIndexedParameter (i); }
    void set (int i, float v) { e.setIndexedParameter (i, v); }

    // Turns a seconds text into the 0..1 Inter Speed value through the same parser the engine
    // uses, so tests can write times as text.
    static float seconds (const char* text)
    {
        float v = 0.0f;
        InterSpeedStrToFloat (text, &v);
        return v;
    }

    RariZuz e;
};
} // namespace

TEST_F (Presets, FactoryValues)
{
    const RariZuzPreset first = presetOf (e.getPresetPointer (0));
    EXPECT_EQ (first.state, 0);
    EXPECT_TRUE (first.bars[0].active);
    EXPECT_FALSE (first.bars[1].active);
    EXPECT_FLOAT_EQ ((float) first.bars[0].f1, 0.05f);
    EXPECT_FLOAT_EQ ((float) first.bars[0].f2, 0.25f);
    EXPECT_FLOAT_EQ ((float) first.bars[0].d1, 0.1f);
    EXPECT_FLOAT_EQ ((float) first.bars[0].d2, 0.1f);
    EXPECT_FLOAT_EQ (first.gain, 0.8f);
    EXPECT_FLOAT_EQ (first.mix, 1.0f);
    // A Bands value of 0 selects the first popup entry. Entry k gives an FFT size of 1 << (8 + k),
    // so 3/9 gives 2048 and 6/9 gives 8192.
    EXPECT_EQ (first.bands, 0.0f);
    EXPECT_FLOAT_EQ (presetOf (e.getPresetPointer (4)).bands, 3.0f / 9.0f);
    EXPECT_FLOAT_EQ (presetOf (e.getPresetPointer (15)).bands, 6.0f / 9.0f);
    // A fresh engine starts with both copies of each preset equal.
    EXPECT_EQ (std::memcmp (e.getPresetPointer (7), e.getPresetPointerAP (7), sizeof (RariZuzPreset)), 0);

    // A timer tick would run any pending size change. After it, the size is still the Bands
    // default of 2048.
    e.timerCallback();
    EXPECT_EQ (e.getFftSize(), 2048) << "a new engine keeps the Bands default";
}

TEST_F (Presets, RecallInterpolatesAndLandsOnTime)
{
    set (RariZuz::pInterSpeed, seconds ("2.0"));
    ASSERT_EQ (e.getIndexedParameterText (RariZuz::pInterSpeed), "2.0 s");

    // Preset 3: the values to land on.
    set (RariZuz::pGain, 0.2f);
    set (RariZuz::pMix, 0.3f);
    set (RariZuz::pAmplitude, 0.3f);
    set (RariZuz::pPan, 0.2f);
    set (RariZuz::pDelay, 0.5f);
    set (RariZuz::pGainAgit, 1.0f);
    set (RariZuz::pActive + 1, 1.0f);
    // Action 1 stores the live values as slot 2, which the comments call preset 3. The next block
    // then moves every value away, so the recall has something to blend.
    e.SetPreset (2, 1);
    const float gainAgitOn = value (RariZuz::pGainAgit);
    ASSERT_GT (gainAgitOn, 0.5f);

    // The live values to start from.
    set (RariZuz::pGain, 0.6f);
    set (RariZuz::pMix, 0.9f);
    set (RariZuz::pAmplitude, 0.7f);
    set (RariZuz::pPan, 0.8f);
    set (RariZuz::pDelay, 0.3f);
    set (RariZuz::pGainAgit, 0.0f);
    set (RariZuz::pActive + 1, 0.0f);

    // Action 0 starts the recall at clock 1000 with alfa 0, so the recall is due to end at 3000.
    e.SetPreset (2, 0);
    EXPECT_EQ (e.getAlfa(), 0.0f);

    // Flags and Gain Agit switch instead of blending.
    step (400.0);
    EXPECT_EQ (value (RariZuz::pActive + 1), 0.0f);
    EXPECT_EQ (value (RariZuz::pGainAgit), 0.0f);

    // At clock 2000 the recall is halfway, alfa 0.5. Gain goes 0.6 to 0.2, giving 0.4. Mix goes
    // 0.9 to 0.3, giving 0.6. Amplitude gives 0.5 and pan 0.8 to 0.2 gives 0.5. Delay 0.3 to 0.5
    // should give 0.4, and it is checked more loosely.
    step (600.0);
    EXPECT_FLOAT_EQ (e.getAlfa(), 0.5f);
    EXPECT_NEAR (value (RariZuz::pGain), 0.4f, 1e-5f);
    EXPECT_NEAR (value (RariZuz::pMix), 0.6f, 1e-5f);
    EXPECT_NEAR (value (RariZuz::pAmplitude), 0.5f, 1e-5f);
    EXPECT_NEAR (value (RariZuz::pPan), 0.5f, 1e-5f);
    EXPECT_NEAR (value (RariZuz::pDelay), 0.4f, 1e-3f);

    // By clock 2800 the switched values have taken the stored preset's settings.
    step (800.0);
    EXPECT_EQ (value (RariZuz::pActive + 1), 1.0f);
    EXPECT_EQ (value (RariZuz::pGainAgit), gainAgitOn);

    // The recall ends within one tick (1/60 s) of its 2 s.
    const double start = 1000.0;
    // The step lengths are absolute targets minus the current clock. The first lands at 2966.7,
    // one 60 Hz tick before the end. The second lands at 3017.7, just past one tick after it.
    step (start + 2000.0 - 2000.0 / 60.0 - clockMs);
    EXPECT_LT (e.getAlfa(), 1.0f);
    step (start + 2000.0 + 1000.0 / 60.0 + 1.0 - clockMs);
    EXPECT_EQ (e.getAlfa(), 1.0f);
    EXPECT_FLOAT_EQ (value (RariZuz::pGain), 0.2f);
    EXPECT_FLOAT_EQ (value (RariZuz::pMix), 0.3f);
    EXPECT_FLOAT_EQ (value (RariZuz::pAmplitude), 0.3f);
    EXPECT_FLOAT_EQ (value (RariZuz::pPan), 0.2f);
    EXPECT_NEAR (value (RariZuz::pDelay), 0.5f, 1e-5f);
    EXPECT_EQ (rarizuz_check::engineProblem (e), "");
}

// Recalls and the super slider never change the frame size: the delay lines
// survive a recall between presets saved at other sizes, and a tone fed
// before the recalls still returns at its delay.
TEST_F (Presets, RecallsKeepTheFrameSizeAndTheDelayLines)
{
    constexpr int block = 512;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (e.setBusesLayout (layout));
    e.prepareToPlay (44100.0, block);
    // An Inter Speed of 0 makes each recall end within the few steps the loop below allows.
    set (RariZuz::pInterSpeed, 0.0f);
    set (RariZuz::pMix, 1.0f);
    // Bar 1 over the whole band at delay 0.1: 86 frames of 512 samples.
    e.createBar (0, 0.9f, 0.0f, 0.9f, 1.0f);

    // The same bar saved as preset 3 at 128 bands and preset 4 at 8192.
    set (RariZuz::pBands, 0.0f);
    // A bar saved with preset 3 is later recalled at a different size, so a recall that rebuilt
    // the frames would lose the delay lines.
    e.SetPreset (2, 1);
    set (RariZuz::pBands, 6.0f / 9.0f);
    e.SetPreset (3, 1);
    set (RariZuz::pBands, 3.0f / 9.0f);
    ASSERT_EQ (e.getFftSize(), 2048);

    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    const int burst = 4096;
    // t counts samples since the first block, so the burst covers exactly the first 4096 samples
    // across block edges. After that the input is silent.
    auto play = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const int t = (int) out.size() + i;
                buffer.setSample (0, i, t < burst ? 0.5f * (float) std::sin (0.1 * t) : 0.0f);
            }
            e.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
    };

    // These 20 blocks, 10240 samples, hold the whole burst before any recall starts.
    play (20);
    for (int slot : { 2, 3 })
    {
        e.SetPreset (slot, 0);
        // While blocks arrive the effect's clock follows the audio.
        for (int b = 0; b < 20 && e.getAlfa() < 1.0f; ++b)
        {
            play (1);
            step (1000.0 / 60.0);
        }
        EXPECT_EQ (e.getAlfa(), 1.0f);
        // The tick runs any deferred size change. The size and the Bands value must still be those
        // of the live engine.
        e.timerCallback();
        EXPECT_EQ (e.getFftSize(), 2048);
        EXPECT_NEAR (value (RariZuz::pBands), 3.0f / 9.0f, 1e-6f);
        play (10);
    }
    // This fills the output to 110 blocks, 56320 samples. That is past the end of the window
    // checked below, which is 45568 + 4096 + 2048 = 51712.
    play (110 - (int) out.size() / block);

    // Latency 1536, then 86 hops: the burst comes back from 45568 on.
    const int back = 1536 + 86 * 512;
    auto energy = [&] (int from, int to) {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) out[(size_t) i] * out[(size_t) i];
        return sum;
    };
    // A sine of amplitude 0.5 has a mean square of 0.125, so the burst carries 4096 × 0.125 = 512.
    const double fed = burst * 0.125;
    // The gap between the burst and its echo, 2048 samples in from each side, must be nearly
    // silent. The echo window must hold at least a quarter of the energy fed in.
    EXPECT_LT (energy (burst + 2048, back - 2048), 1e-6 * fed);
    EXPECT_GT (energy (back - 2048, back + burst + 2048), 0.25 * fed);

    // The super slider blends presets of other sizes: the size stays too.
    for (const float x : { 0.3f, 0.5f, 1.0f })
    {
        set (RariZuz::pSuperSlider, x);
        e.timerCallback();
        EXPECT_EQ (e.getFftSize(), 2048);
    }
}

TEST_F (Presets, UserMovesDuringARecall)
{
    set (RariZuz::pInterSpeed, seconds ("2.0"));
    set (RariZuz::pGain, 0.2f);
    set (RariZuz::pMix, 0.2f);
    e.SetPreset (2, 1);
    set (RariZuz::pGain, 0.6f);
    set (RariZuz::pMix, 0.6f);

    // A parameter moved by the user keeps the user's value.
    e.SetPreset (2, 0);
    step (500.0);
    // The user moves the gain 500 ms into a 2 s recall. The 40 steps of 50 ms that follow run the
    // clock to 2000 ms past the start, the recall's full length, while the mix still blends to
    // 0.2.
    set (RariZuz::pGain, 0.9f);
    for (int i = 0; i < 40; ++i)
        step (50.0);
    EXPECT_EQ (e.getAlfa(), 1.0f);
    EXPECT_FLOAT_EQ (value (RariZuz::pGain), 0.9f);
    EXPECT_FLOAT_EQ (value (RariZuz::pMix), 0.2f);

    // The super slider moved during a recall stops it, keeping the slider's result.
    set (RariZuz::pMix, 0.6f);
    e.SetPreset (2, 0);
    step (500.0);
    // Moving the super slider at 500 ms ends the recall at once. The step after it must not change
    // the morphed mix.
    set (RariZuz::pSuperSlider, 0.5f);
    const float morphed = value (RariZuz::pMix);
    step (50.0);
    EXPECT_EQ (e.getAlfa(), 1.0f);
    EXPECT_EQ (value (RariZuz::pMix), morphed);
}

TEST_F (Presets, LoadSpeed)
{
    set (RariZuz::pInterSpeed, seconds ("2.0"));
    // Slot 2 is saved with an Inter Speed of 2 s, and then the live speed is set to 0.
    e.SetPreset (2, 1);
    set (RariZuz::pInterSpeed, 0.0f);

    e.SetPreset (2, 0);   // Load Speed off: the time stays 0
    EXPECT_EQ (value (RariZuz::pInterSpeed), 0.0f);
    step (20.0);
    EXPECT_EQ (e.getAlfa(), 1.0f);

    set (RariZuz::pLoadSpeed, 1.0f);
    e.SetPreset (2, 0);   // on: the preset's time
    EXPECT_FLOAT_EQ (value (RariZuz::pInterSpeed), seconds ("2.0"));
    // With Load Speed on, the recall runs for the stored 2 s, so 1000 ms in, alfa is 0.5.
    step (1000.0);
    EXPECT_FLOAT_EQ (e.getAlfa(), 0.5f);
}

TEST_F (Presets, SaveResetAndRefusedActions)
{
    set (RariZuz::pGain, 0.1f);
    // The save writes both copies: states[5] becomes 1, and the second copy holds the saved gain.
    e.SetPreset (5, 1);
    int states[16] = {};
    e.getPresetStates (states);
    EXPECT_EQ (states[5], 1);
    EXPECT_FLOAT_EQ (presetOf (e.getPresetPointerAP (5)).gain, 0.1f);

    // Action 2 resets slot 5 in both copies to the bytes of a new engine's slot 5.
    e.SetPreset (5, 2);
    RariZuz factory;
    EXPECT_EQ (std::memcmp (e.getPresetPointer (5), factory.getPresetPointer (5), sizeof (RariZuzPreset)), 0);
    EXPECT_EQ (std::memcmp (e.getPresetPointerAP (5), factory.getPresetPointer (5), sizeof (RariZuzPreset)), 0);

    std::vector<uint8_t> before;
    for (int k = 0; k < 16; ++k)
        before.insert (before.end(), e.getPresetPointer (k), e.getPresetPointer (k) + sizeof (RariZuzPreset));
    // These pairs use slots -1, 16 and 100, outside 0..15, and actions 6 and -1, which are not
    // used elsewhere. None of them may change a preset byte or start a recall, so alfa stays 1.
    for (auto [k, action] : { std::pair<long, long> { -1, 0 }, { 16, 0 }, { 3, 6 }, { 3, -1 }, { 100, 1 } })
        e.SetPreset (k, action);
    std::vector<uint8_t> after;
    for (int k = 0; k < 16; ++k)
        after.insert (after.end(), e.getPresetPointer (k), e.getPresetPointer (k) + sizeof (RariZuzPreset));
    EXPECT_TRUE (before == after);
    EXPECT_EQ (e.getAlfa(), 1.0f);
}

TEST_F (Presets, RandomisedPresets15And16)
{
    set (RariZuz::pInterSpeed, 0.0f);
    set (RariZuz::pAmplitude, 0.5f);
    set (RariZuz::pFeedback, 0.5f);
    set (RariZuz::pDelay, 0.5f);
    set (RariZuz::pFrequency, 0.5f);
    set (RariZuz::pLength, 0.2f);
    set (RariZuz::pAngle, 0.4f);

    // Preset 15 never stored: a variation within +-0.05 of the current bar.
    const int family[] = { RariZuz::pAmplitude, RariZuz::pFeedback, RariZuz::pDelay, RariZuz::pFrequency,
                           RariZuz::pLength, RariZuz::pAngle, RariZuz::pPan, RariZuz::pWidth };
    for (int round = 0; round < 10; ++round)
    {
        float was[8];
        for (int f = 0; f < 8; ++f)
            was[f] = value (family[f]);
        // With Inter Speed at 0, one 20 ms step ends the recall. Each round starts from the values
        // the last round left.
        e.SetPreset (14, 0);
        step (20.0);
        ASSERT_EQ (e.getAlfa(), 1.0f);
        for (int f = 0; f < 8; ++f)
            EXPECT_NEAR (value (family[f]), was[f], 0.051f) << e.getIndexedParameterName (family[f]);
        // The delay is also checked against the range 0.0099..0.9901.
        EXPECT_GE (value (RariZuz::pDelay), 0.0099f);
        EXPECT_LE (value (RariZuz::pDelay), 0.9901f);
    }

    // Stored, it is recalled as stored.
    e.SetPreset (14, 1);
    const float stored = value (RariZuz::pAmplitude);
    set (RariZuz::pAmplitude, 0.9f);
    e.SetPreset (14, 0);
    step (20.0);
    EXPECT_EQ (value (RariZuz::pAmplitude), stored);

    // Preset 16 with a mark: a new random target after each interpolation.
    int states[16] = {};
    // Action 3 marks slot 15. The mark shows as state 3, and it makes each finished interpolation
    // start a new one.
    e.SetPreset (15, 3);
    e.getPresetStates (states);
    EXPECT_EQ (states[15], 3);
    float previous = -1.0f;
    int changes = 0;
    for (int round = 0; round < 5; ++round)
    {
        step (20.0);
        EXPECT_EQ (e.getAlfa(), 0.0f) << "a new interpolation started at the end of the last";
        changes += value (RariZuz::pPan) != previous ? 1 : 0;
        previous = value (RariZuz::pPan);
    }
    // The first round always counts as a change because previous starts at -1. So at least three
    // of the four later rounds must land on a new pan.
    EXPECT_GE (changes, 4);
    // Stopping clears the mark to 0 and ends at alfa 1. A later step then starts nothing.
    e.StopInterpolation();
    e.getPresetStates (states);
    EXPECT_EQ (states[15], 0);
    EXPECT_EQ (e.getAlfa(), 1.0f);
    step (20.0);
    EXPECT_EQ (e.getAlfa(), 1.0f);
}

TEST_F (Presets, SuperSliderMorphsAcrossItsCells)
{
    set (RariZuz::pGain, 0.2f);
    set (RariZuz::pAmplitude, 0.2f);
    e.SetPreset (0, 1);
    set (RariZuz::pGain, 0.6f);
    set (RariZuz::pAmplitude, 0.6f);
    set (RariZuz::pMixAgit, 1.0f);
    e.SetPreset (15, 1);
    const float mixAgitOn = value (RariZuz::pMixAgit);

    // Cell 0 shows slot 0 and cell 7 shows slot 15. Cells 1 to 6 hold -1, so the slider only has
    // these two presets to blend between.
    e.setSuperState (0, 0);
    for (int c = 1; c < 7; ++c)
        e.setSuperState (c, -1);
    e.setSuperState (7, 15);

    struct Case
    {
        float x;
        float gain;
        bool upper;   // Mix Agit taken from the upper cell (preset 16)
    };
    // Gain and amplitude go from 0.2 to 0.6 across the slider: 0.25 gives 0.3 and 0.5 gives 0.4.
    // Mix Agit switches instead of blending. It takes the lower cell's 0 up to x = 0.5 and the
    // upper cell's value from 0.75.
    for (const Case c : { Case { 0.0f, 0.2f, false }, Case { 0.25f, 0.3f, false }, Case { 0.5f, 0.4f, false },
                          Case { 0.75f, 0.5f, true }, Case { 0.995f, 0.6f, true }, Case { 1.0f, 0.6f, true } })
    {
        set (RariZuz::pSuperSlider, c.x);
        EXPECT_NEAR (value (RariZuz::pGain), c.gain, 1e-6f) << c.x;
        EXPECT_NEAR (value (RariZuz::pAmplitude), c.gain, 1e-6f) << c.x;
        EXPECT_EQ (value (RariZuz::pMixAgit), c.upper ? mixAgitOn : 0.0f) << c.x;
    }
    EXPECT_EQ (e.getIndexedParameterTextFromValue (RariZuz::pSuperSlider, 0.5f, 32), " 8.50");
}

TEST_F (Presets, EndOfRecallShowsThePresetsCellWhenAnEditorIsOpen)
{
    set (RariZuz::pInterSpeed, 0.0f);
    e.SetPreset (3, 0);
    step (20.0);
    // Without an open editor, the end of the recall leaves the slider at 0.
    EXPECT_EQ (value (RariZuz::pSuperSlider), 0.0f) << "no editor: the slider stays";

    e.setEditorOpen (true);
    const float gain = presetOf (e.getPresetPointer (3)).gain;
    e.SetPreset (3, 0);
    step (20.0);
    // With the editor open, the slider lands on 3/7, slot 3's place among eight positions spaced
    // 1/7 apart.
    EXPECT_FLOAT_EQ (value (RariZuz::pSuperSlider), 3.0f / 7.0f);
    EXPECT_FLOAT_EQ (value (RariZuz::pGain), gain) << "the slider moved without morphing";
}

TEST_F (Presets, PastedPresetsAreRepaired)
{
    // This starts from slot 4's bytes and damages single fields in place. The fields are state,
    // gain, bar 1's f1, bar 2's flag, bar 3's amplitude and one sync control's note, each at its
    // offsetof position.
    std::vector<uint8_t> bytes (e.getPresetPointer (4), e.getPresetPointer (4) + sizeof (RariZuzPreset));
    const auto put = [&bytes] (std::size_t at, const void* v, std::size_t n) { std::memcpy (bytes.data() + at, v, n); };
    const float nan = std::nanf (""), five = 5.0f;
    const double inf = HUGE_VAL;
    const int32_t seven = 7, note = 99;
    const uint8_t flag = 7;
    put (offsetof (RariZuzPreset, state), &seven, 4);
    put (offsetof (RariZuzPreset, gain), &nan, 4);
    put (offsetof (RariZuzPreset, bars) + offsetof (BarFreq, f1), &inf, 8);
    put (offsetof (RariZuzPreset, bars) + sizeof (BarFreq) + offsetof (BarFreq, active), &flag, 1);
    put (offsetof (RariZuzPreset, bars) + 2 * sizeof (BarFreq) + offsetof (BarFreq, amplitude), &five, 4);
    put (offsetof (RariZuzPreset, syncControls) + 24 * sizeof (SyncControl) + offsetof (SyncControl, note), &note, 4);

    // The pasted text keeps the first word of slot 4's own text, then " 5 ", then each byte as two
    // hex digits.
    juce::String text = e.getPresetString (4).upToFirstOccurrenceOf (" ", false, false) + " 5 ";
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text << (i > 0 ? " " : "") << juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2);
    // The damaged text still passes the validity check, so the repair has to happen in
    // setPresetString.
    ASSERT_TRUE (e.isPresetStringValid (text));
    e.setPresetString (4, text);

    // Both copies are repaired: the state becomes 1, the NaN gain becomes 0.8, and the amplitude
    // of 5 becomes 1.
    for (const unsigned char* copy : { e.getPresetPointer (4), e.getPresetPointerAP (4) })
    {
        const RariZuzPreset p = presetOf (copy);
        EXPECT_EQ (p.state, 1);
        EXPECT_FLOAT_EQ (p.gain, 0.8f);
        EXPECT_EQ (p.bars[2].amplitude, 1.0f);
        EXPECT_EQ (rarizuz_check::presetProblem (copy), "");
    }
    // A 5 s step lets any recall the paste started finish before the engine is checked.
    step (5000.0);
    EXPECT_EQ (e.getAlfa(), 1.0f);
    EXPECT_EQ (rarizuz_check::engineProblem (e), "");
}

// MIDI bound to Preset, SuperSlider or a program change, inside a block that
// a host runs on the message thread: the work waits for the next timer tick
// (it once recursed there until the stack overflowed).
TEST (RariZuzPresets, PresetWorkInsideABlockOnTheMessageThreadWaitsForTheTimer)
{
    RariZuz e;
    e.prepareToPlay (44100.0, 256);
    e.superSliderFlag.store (true);
    // The third fields, 20 and 21, match the controller numbers of the events added below.
    e.midiBindings[RariZuz::pPreset].store ({ 1, 1, 20, 60, 0 });
    e.midiBindings[RariZuz::pSuperSlider].store ({ 1, 1, 21, 60, 0 });

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    midi.addEvent (juce::MidiMessage::programChange (1, 2), 0);
    {
        // Holding the callback lock on this thread runs the block on the message thread, as the
        // host described above does.
        const juce::ScopedLock lock (e.getCallbackLock());
        e.processBlock (buffer, midi);
    }
    // Right after the block, none of the preset work has been done yet.
    EXPECT_NE (e.targetPreset.load(), 15);

    // A later timer tick applies the deferred work. It reaches target 15 and moves the slider to
    // about 64/127 ≈ 0.504.
    EXPECT_EVENTUALLY (e.targetPreset.load() == 15
                       && std::abs (e.getIndexedParameter (RariZuz::pSuperSlider) - 64.0f / 127.0f) <= 0.01f);
    EXPECT_EQ (e.targetPreset.load(), 15);
    EXPECT_NEAR (e.getIndexedParameter (RariZuz::pSuperSlider), 64.0f / 127.0f, 0.01f);
}
