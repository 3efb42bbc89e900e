/*
 * These tests check the RariZuz spectral delay engine's audio output through its public processor
 * calls. The helper prepare sets a mono or stereo bus layout and a rate. render then cuts signals
 * into blocks for processBlock and stitches the output back together. Seeded noise, placeBar's
 * display-to-engine coordinates, peak search and an FFT power spectrum let the tests measure delay
 * times, bands, latency and repeat gains. Each test must prepare the engine before it measures;
 * one test checks the silence that comes before prepareToPlay. Further tests check that block
 * size, reset, mute, bypass, automation and a one-channel input give consistent, finite output
 * without allocation in processBlock.
 */
#include "AllocationCounter.h"
#include "RariZuz.h"
#include "Utilities.h"
#include "fftRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kHop = 512; // N = 2048

using Signal = std::vector<float>;

// A failed ASSERT inside this void helper returns from the helper only. The calling test records
// the failure and carries on.
void prepare (RariZuz& e, int ins, int outs, int block)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (outs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    ASSERT_TRUE (e.setBusesLayout (layout));
    e.prepareToPlay (kRate, block);
}

// Feeds `in` (one signal per input channel, all the same length) through the
// engine in blocks of `block` samples; returns one signal per output channel.
std::vector<Signal> render (RariZuz& e, const std::vector<Signal>& in, int outs, int block)
{
    // The length comes from the first input, so in must hold at least one signal.
    const int ins = (int) in.size();
    const int length = (int) in[0].size();
    // The buffer has max(ins, outs) channels, so an engine with more outputs than inputs has room
    // to write them. Channels past the inputs are zero on entry.
    juce::AudioBuffer<float> buffer (std::max (ins, outs), block);
    juce::MidiBuffer midi;
    std::vector<Signal> out ((size_t) outs, Signal ((size_t) length, 0.0f));
    for (int start = 0; start < length; start += block)
    {
        const int n = std::min (block, length - start);
        // Only the final block can be shorter. With avoidReallocating true, the shrink keeps the
        // existing memory.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        for (int c = 0; c < ins; ++c)
            buffer.copyFrom (c, 0, in[(size_t) c].data() + start, n);
        e.processBlock (buffer, midi);
        for (int c = 0; c < outs; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, out[(size_t) c].begin() + start);
    }
    return out;
}

// The engine sees identical input for identical seeds. Tests such as the pre-prepare one reuse
// seeds 8 and 9 to feed the same noise twice.
Signal noise (int length, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    Signal s ((size_t) length);
    for (auto& x : s)
        x = d (rng);
    return s;
}

// A bar over display frequencies f1..f2 at the constant delay coordinate d.
void placeBar (RariZuz& e, int k, float f1, float f2, float d)
{
    // Each coordinate is flipped as 1 - x. Both delay arguments are 1 - d, so the bar lies at one
    // delay across f1..f2.
    e.createBar (k, 1.0f - d, 1.0f - f1, 1.0f - d, 1.0f - f2);
}

// The range is clamped to the signal. The strict > keeps the first of several equal peaks, and an
// empty range returns from.
int peakIndex (const Signal& s, int from, int to)
{
    from = std::max (from, 0);
    to = std::min (to, (int) s.size());
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::fabs (s[(size_t) i]) > std::fabs (s[(size_t) best]))
            best = i;
    return best;
}

float peakValue (const Signal& s, int from, int to)
{
    return std::fabs (s[(size_t) peakIndex (s, from, to)]);
}

// Power spectrum of `length` (a power of two) samples from `start`.
std::vector<double> powerSpectrum (const Signal& s, int start, int log2Length)
{
    // Samples outside the signal are left as zero, so a window may start before 0 or run past the
    // end. For example, start -10 pads the first ten samples.
    const int n = 1 << log2Length;
    std::vector<float> frame ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        if (start + i >= 0 && start + i < (int) s.size())
            frame[(size_t) i] = s[(size_t) (start + i)];
    EXPECT_EQ (fftInit (log2Length), 0);
    EXPECT_TRUE (rffts (frame.data(), log2Length, 1));
    std::vector<double> power ((size_t) n / 2);
    // Bin 0 uses frame[0] alone. Each bin k from 1 on is the squared magnitude of the pair at 2k
    // and 2k+1, giving n/2 bins.
    power[0] = (double) frame[0] * frame[0];
    for (int k = 1; k < n / 2; ++k)
        power[(size_t) k] = (double) frame[(size_t) (2 * k)] * frame[(size_t) (2 * k)]
                            + (double) frame[(size_t) (2 * k + 1)] * frame[(size_t) (2 * k + 1)];
    return power;
}

struct Audio : ::testing::Test
{
    // Every test starts with the shared utility sample rate at 44100.
    void SetUp() override { SetUtilSampleRate (44100); }
};
using RariZuzAudio = Audio;
} // namespace

TEST_F (Audio, BlockSizesGiveTheSameSignalAtTheReportedLatency)
{
    const int length = 14000;
    // The zero tail (4096 + 2048 + 512) leaves room for the output at the largest latency, 4096.
    // The last read, t + latency, stays below total.
    const int total = length + 4096 + 2048 + 512;
    std::vector<Signal> input { noise (length, 1, 0.5f), noise (length, 2, 0.5f) };
    for (auto& s : input)
        s.resize ((size_t) total, 0.0f);

    struct Case
    {
        int block;
        int latency;
    };
    // For blocks 1, 64 and 512 the latency is 2048 minus the block: 2047, 1984 and 1536. A block
    // of 4096 gives 4096. The latency is checked both on the engine and through latencyFor.
    const Case cases[] = { { 512, 1536 }, { 1, 2047 }, { 64, 1984 }, { 300, 2044 }, { 4096, 4096 } };

    std::vector<Signal> reference;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.block);
        auto e = std::make_unique<RariZuz>();
        prepare (*e, 2, 2, c.block);
        ASSERT_EQ (e->getLatencySamples(), c.latency);
        ASSERT_EQ (RariZuz::latencyFor (2048, c.block), c.latency);

        // Dry only: the output is the input, delayed by the latency and scaled
        // by 0.707 x 1.5 (the gain of Hann analysis and synthesis at a hop of N/4).
        e->setIndexedParameter (RariZuz::pMix, 0.0f);
        auto dry = render (*e, input, 2, c.block);
        // Before the latency has passed, the dry output must be exactly zero, not merely small.
        for (int t = 0; t < c.latency; ++t)
            ASSERT_EQ (dry[0][(size_t) t], 0.0f) << t;
        double worst = 0.0;
        // From t = 2048 on, the dry right channel must match the right input times 1.0605, which
        // is 0.707 x 1.5. The error allowed is 0.01.
        for (int t = 2048; t < length; ++t)
            worst = std::max (worst, (double) std::fabs (dry[1][(size_t) (t + c.latency)] - 1.0605f * input[1][(size_t) t]));
        EXPECT_LT (worst, 0.01);

        // With a bar and half the mix every block size gives the same samples.
        e->setIndexedParameter (RariZuz::pMix, 0.5f);
        placeBar (*e, 0, 0.2f, 0.7f, 0.0f);
        e->setIndexedParameter (RariZuz::pPan, 0.2f);
        e->prepareToPlay (kRate, c.block);
        auto wet = render (*e, input, 2, c.block);
        // Shifting the output back by each case's latency puts every case on the same time axis.
        // The first case, block 512, becomes the reference for the others.
        std::vector<Signal> aligned (2, Signal ((size_t) length));
        for (int ch = 0; ch < 2; ++ch)
            for (int t = 0; t < length; ++t)
                aligned[(size_t) ch][(size_t) t] = wet[(size_t) ch][(size_t) (t + c.latency)];
        if (reference.empty())
        {
            reference = aligned;
            continue;
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int t = 0; t < length; ++t)
                ASSERT_NEAR (aligned[(size_t) ch][(size_t) t], reference[(size_t) ch][(size_t) t], 1e-6f) << ch << " " << t;
    }
}

TEST_F (Audio, ImpulseComesBackAtItsDelayInsideItsBand)
{
    for (const float d : { 0.5f, 1.0f })
    {
        SCOPED_TRACE (d);
        RariZuz e;
        prepare (e, 1, 1, 512);
        const int latency = e.getLatencySamples();
        placeBar (e, 0, 0.3f, 0.6f, d);

        // A delay of d covers d of the ring's frames, capped at one below the count. For example,
        // d = 1 reads the oldest frame, not a full wrap.
        const int framesBack = std::min ((int) (d * (float) e.getDelayFrames()), e.getDelayFrames() - 1);
        const int t0 = 5000;
        const int expected = t0 + latency + framesBack * kHop;
        // 8192 extra samples make room for the 8192-point window of the spectrum that is centred
        // on the peak.
        Signal in ((size_t) (expected + 8192), 0.0f);
        in[(size_t) t0] = 1.0f;
        const auto out = render (e, { in }, 1, 512)[0];

        const int peak = peakIndex (out, 0, (int) out.size());
        EXPECT_NEAR (peak, expected, kHop);
        // Nothing comes back early: a delay of 1 does not read the newest frame.
        EXPECT_LT (peakValue (out, 0, expected - 4096), 1e-6f * peakValue (out, peak, peak + 1));

        // Bins lo..hi - 1 of N = 2048 carry the band; in a 8192-point
        // spectrum they are 4 lo .. 4 hi. Outside, beyond 16 bins of N, the
        // echo is at least 60 dB down on its band.
        const auto power = powerSpectrum (out, peak - 4096, 13);
        // 0.09 and 0.36 are the squares of the bar's 0.3 and 0.6. Of 1024 bins this gives lo = 92
        // and hi = 368, or 368..1472 in the 8192-point spectrum.
        const int lo = (int) (0.09f * 1024), hi = (int) (0.36f * 1024);
        double inBand = 0.0;
        for (int k = 4 * lo; k < 4 * hi; ++k)
            inBand += power[(size_t) k];
        // The mean power over 4 * (368 - 92) = 1104 bins gives the in-band level.
        inBand /= 4.0 * (hi - lo);
        double outside = 0.0;
        // The out-of-band level is the loudest bin below 4 * 76 = 304 or above 4 * 384 = 1536. The
        // 16-bin margin leaves out the filter's skirts.
        for (int k = 0; k < (int) power.size(); ++k)
            if (k < 4 * (lo - 16) || k > 4 * (hi + 16))
                outside = std::max (outside, power[(size_t) k]);
        EXPECT_LT (10.0 * std::log10 (outside / inBand), -60.0);
    }
}

// The delay line holds the frames of 10 s at 44.1 kHz; the delay text says
// what is heard at the running rate: a bar whose delay reads 1.00 s brings an
// impulse back one second later (to within a hop) at any rate.
TEST_F (Audio, ABarsDelayTextIsTheDelayHeardAtTheRunningRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        RariZuz e;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (e.setBusesLayout (layout));
        e.prepareToPlay (rate, 512);
        const int latency = e.getLatencySamples();
        placeBar (e, 0, 0.3f, 0.6f, 0.5f);
        // The text "1.00" is turned into a parameter value. The text read back, " 1.00 s", must
        // name the same delay at the running rate.
        e.setIndexedParameter (RariZuz::pDelay, e.getIndexedParameterValueFromText (RariZuz::pDelay, "1.00"));
        EXPECT_EQ (e.getIndexedParameterText (RariZuz::pDelay), " 1.00 s");

        const int t0 = 5000;
        // One second is rate samples. At 96 kHz the peak is therefore expected 96000 samples after
        // t0 plus the latency.
        const int expected = t0 + latency + (int) rate;
        Signal in ((size_t) (expected + 8192), 0.0f);
        in[(size_t) t0] = 1.0f;
        const auto out = render (e, { in }, 1, 512)[0];
        EXPECT_NEAR (peakIndex (out, 0, (int) out.size()), expected, kHop);
    }
}

TEST_F (Audio, FeedbackGivesDecayingRepeats)
{
    RariZuz e;
    prepare (e, 1, 2, 512);
    const int latency = e.getLatencySamples();
    placeBar (e, 0, 0.2f, 0.8f, 0.05f);
    e.setIndexedParameter (RariZuz::pFeedback, 0.5f);
    // One repeat is framesBack frames of 512 samples. The input is long enough for four repeats
    // and a 4096-sample tail.
    const int framesBack = (int) (0.05f * (float) e.getDelayFrames());
    const int repeat = framesBack * kHop;

    const int t0 = 3000;
    Signal in ((size_t) (t0 + latency + 4 * repeat + 4096), 0.0f);
    in[(size_t) t0] = 0.1f; // quiet bins: their power stays below 0.8
    const auto out = render (e, { in }, 2, 512);

    float previous = 0.0f;
    for (int m = 1; m <= 3; ++m)
    {
        const int at = t0 + latency + m * repeat;
        // Each of the first three repeats is searched within ±2048 samples of where it is due.
        const int peak = peakIndex (out[0], at - 2048, at + 2048);
        EXPECT_NEAR (peak, at, kHop) << m;
        const float value = std::fabs (out[0][(size_t) peak]);
        if (m > 1)
        {
            // With feedback 0.5, each repeat's peak is half of the one before, within 0.02.
            EXPECT_NEAR (value / previous, 0.5f, 0.02f) << m;
        }
        previous = value;
    }
    // Between the repeats: silence.
    EXPECT_LT (peakValue (out[0], t0 + latency + 2048, t0 + latency + repeat - 2048), 1e-6f);
}

TEST_F (Audio, ResetWithTheSameFrameSizeKeepsTheDelayLines)
{
    RariZuz e;
    prepare (e, 2, 2, 512);
    render (e, { noise (20000, 3, 0.5f), noise (20000, 4, 0.5f) }, 2, 512);

    const auto& line = e.getDelayLine (0);
    // The newest frame sits just before the write index, wrapping around. For example, with write
    // index 0 and 10 frames, it is frame 9.
    const uint64_t newest = (line.getWriteIndex() + line.getCount() - 1) % line.getCount();
    const std::vector<float> before (line.getBuffer (newest), line.getBuffer (newest) + line.getLength());
    // The maximum is above zero only if the line holds signal, so the later comparison is not
    // between two empty frames.
    ASSERT_GT (*std::max_element (before.begin(), before.end()), 0.0f);

    e.prepareToPlay (48000.0, 256); // another rate and block size, the same N
    EXPECT_TRUE (std::equal (before.begin(), before.end(), e.getDelayLine (0).getBuffer (newest)));

    e.setIndexedParameter (RariZuz::pBands, 0.0f);
    // Going through another frame size and back to 3/9 must leave the frame at the same index
    // zeroed over 2048 floats.
    e.setIndexedParameter (RariZuz::pBands, 3.0f / 9.0f);
    const float* fresh = e.getDelayLine (0).getBuffer (newest);
    EXPECT_TRUE (std::all_of (fresh, fresh + 2048, [] (float x) { return x == 0.0f; }));
}

TEST_F (Audio, BlocksBeforePrepareAreSilentThenTheBarsPlay)
{
    // The constructor leaves the rings to the first prepareToPlay: blocks
    // before it come out silent, whatever their length.
    RariZuz e;
    placeBar (e, 0, 0.0f, 1.0f, 0.0f);
    // An 8192-sample block, longer than any prepared size, must also come out silent.
    for (int block : { 512, 8192 })
    {
        const auto early = render (e, { noise (20000, 8, 0.5f), noise (20000, 9, 0.5f) }, 2, block);
        EXPECT_EQ (peakValue (early[0], 0, 20000), 0.0f) << block;
        EXPECT_EQ (peakValue (early[1], 0, 20000), 0.0f) << block;
    }

    // After prepare, the same seeded noise now passes the full-range bar.
    prepare (e, 2, 2, 512);
    const auto out = render (e, { noise (20000, 8, 0.5f), noise (20000, 9, 0.5f) }, 2, 512);
    EXPECT_GT (peakValue (out[0], 0, 20000), 0.01f);
    EXPECT_GT (peakValue (out[1], 0, 20000), 0.01f);
}

TEST_F (Audio, NoBarOrMuteGivesTheDryPartOnly)
{
    RariZuz e;
    prepare (e, 1, 2, 256);
    // pMute at 1 mutes every bar.
    e.setIndexedParameter (RariZuz::pMute, 1.0f);
    const auto in = noise (12000, 5, 0.3f);
    const auto out = render (e, { in }, 2, 256);
    // Mix 1 and every bar muted: silence.
    EXPECT_EQ (peakValue (out[0], 0, 12000), 0.0f);
    EXPECT_EQ (peakValue (out[1], 0, 12000), 0.0f);
}

TEST_F (Audio, ProcessBlockDoesNotAllocate)
{
    RariZuz e;
    prepare (e, 2, 2, 512);
    for (int k = 0; k < 8; ++k)
        placeBar (e, k, 0.0f, 1.0f, 0.1f * (float) k);
    e.setIndexedParameter (RariZuz::pSmoothness, 0.5f);
    e.setIndexedParameter (RariZuz::pFeedback + 2, 0.7f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto in = noise (512, 6, 0.5f);
    // Warm-up blocks run before counting, so that any allocation made on the first use is not
    // counted.
    for (int b = 0; b < 8; ++b)
    {
        buffer.copyFrom (0, 0, in.data(), 512);
        e.processBlock (buffer, midi);
    }

    AllocationCounter counter;
    for (int b = 0; b < 40; ++b)
    {
        buffer.copyFrom (0, 0, in.data(), 512);
        buffer.copyFrom (1, 0, in.data(), 512);
        // Every fifth block goes through the bypass path, which is held to the same no-allocation
        // rule.
        if (b % 5 == 0)
            e.processBlockBypassed (buffer, midi);
        else
            e.processBlock (buffer, midi);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    // The first read reports a pending display update and the second reads 0, so reading the flag
    // clears it.
    EXPECT_GT (e.getUpdateDisplay(), 0);
    EXPECT_EQ (e.getUpdateDisplay(), 0);
}

TEST_F (Audio, RandomAutomationKeepsTheOutputClean)
{
    RariZuz e;
    prepare (e, 2, 2, 512);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), wide (-0.5f, 1.5f);
    std::uniform_int_distribution<int> index (0, RariZuz::numParameters - 1), bar (0, 7);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int bad = 0;
    for (int b = 0; b < 600; ++b)
    {
        for (int k = 0; k < 6; ++k)
        {
            const int i = index (rng);
            // Only about one in ten pBands changes is applied. The rest are skipped before any
            // value is set.
            if (i == RariZuz::pBands && unit (rng) > 0.1f)
                continue; // frame-size changes are slow: only some of them
            e.setIndexedParameter (i, unit (rng));
        }
        if (b % 7 == 0)
            e.createBar (bar (rng), wide (rng), wide (rng), wide (rng), wide (rng));
        if (b % 11 == 0)
            e.setBarValues (bar (rng), wide (rng), wide (rng), wide (rng), wide (rng));
        if (b % 13 == 0)
            e.setIndexedParameter (RariZuz::pActive + bar (rng), 1.0f);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (c, s, (unit (rng) - 0.5f) * (b % 50 < 25 ? 1.0f : 1e-3f));
        e.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 512; ++s)
            {
                const float x = buffer.getSample (c, s);
                // An output sample counts as bad if it is NaN, infinite or subnormal.
                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                    ++bad;
            }
    }
    EXPECT_EQ (bad, 0);
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE (e.getBar (k).isFinite()) << k;
}

TEST_F (RariZuzAudio, OneChannelBlockIntoAStereoInputFeedsBothInputChannels)
{
    // Two engines with a stereo input take the same stereo blocks; then one
    // gets one-channel blocks of x and the other two-channel blocks of x, x.
    // The one channel must reach both input channels: the outputs match.
    constexpr int block = 256;
    RariZuz mono, dual;
    for (RariZuz* e : { &mono, &dual })
    {
        prepare (*e, 2, 2, block);
        // Two bars are placed at delays 0.02 and 0.05. The second covers only the lower half of
        // the display's frequencies.
        placeBar (*e, 0, 0.0f, 1.0f, 0.02f);
        placeBar (*e, 1, 0.0f, 0.5f, 0.05f);
        // Narrow bars: both input channels reach both outputs.
        e->setIndexedParameter (RariZuz::pWidth, 0.0f);
        e->setIndexedParameter (RariZuz::pWidth + 1, 0.2f);
        e->setIndexedParameter (RariZuz::pPan + 1, 0.6f);
    }

    // The pre-roll gives both engines the same stereo history with different left and right
    // channels. Any difference later would come from the one-channel blocks only.
    const int preRoll = 8 * block, length = 48 * block;
    const auto left = noise (preRoll, 21, 0.4f), right = noise (preRoll, 22, 0.4f);
    const auto x = noise (length, 23, 0.4f);
    render (mono, { left, right }, 2, block);
    render (dual, { left, right }, 2, block);

    const auto expected = render (dual, { x, x }, 2, block);

    // A one-channel buffer goes into a stereo-input engine. Only its channel 0 is compared with
    // the left output of the two-channel run.
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    Signal out ((size_t) length, 0.0f);
    // The length is 48 whole blocks, so each copy takes exactly block samples.
    for (int start = 0; start < length; start += block)
    {
        buffer.copyFrom (0, 0, x.data() + start, block);
        mono.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, out.begin() + start);
    }

    EXPECT_GT (peakValue (expected[0], 0, length), 0.01f);
    int differing = 0;
    for (int s = 0; s < length; ++s)
        if (out[(size_t) s] != expected[0][(size_t) s])
            ++differing;
    // The outputs must be bit for bit equal, not just close.
    EXPECT_EQ (differing, 0);
}
