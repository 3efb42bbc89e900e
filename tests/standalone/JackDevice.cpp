// A sound file played through the spectral delay to a real audio device:
// JUCE's JACK device type against a running JACK server (the dummy server of
// the test fixture "jack", or any other). The dummy server has no sink, so a
// wrapper callback inspects the device's output buffers after the streamer.
#include "AudioFilterStreamer.h"
#include "PlayerTestFiles.h"
#include "WaitUntil.h"
#include "RariZuz.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
// Registered with the device manager in place of the streamer, so every block runs the streamer
// first and is then measured here, because the dummy server has nowhere else to read the output
// from. The counters are atomics since the test thread reads them while the device thread writes
// them.
class CapturingCallback : public juce::AudioIODeviceCallback
{
public:
    explicit CapturingCallback (AudioFilterStreamer& s) : streamer (s) {}

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        // The streamer runs before the scan, so the buffers read below hold the output it wrote
        // for this very block.
        streamer.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        // Peak of this block over all channels; non-finite samples are counted in nonFinite and
        // kept out of the peak.
        float peak = 0.0f;
        for (int c = 0; c < numOutputs; ++c)
        {
            // A channel the device hands over as null is passed by rather than read.
            if (outputs[c] == nullptr)
                continue;
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = outputs[c][i];
                if (! std::isfinite (x))
                    nonFinite.fetch_add (1);
                else
                    peak = std::max (peak, std::abs (x));
            }
        }
        // Only ever raised: largest ends as the highest block peak seen, so block peaks of 0.2,
        // 0.5 and 0.3 leave 0.5.
        if (peak > largest.load())
            largest.store (peak);
        // frames is what playFor waits on; callbacks counts blocks for the block-rate check.
        frames.fetch_add (numSamples);
        callbacks.fetch_add (1);
    }

    // Start and stop are passed on so the streamer learns the device's rate and block size as if
    // it were registered itself.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { streamer.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { streamer.audioDeviceStopped(); }

    std::atomic<int> callbacks { 0 };
    std::atomic<juce::int64> frames { 0 };
    std::atomic<int> nonFinite { 0 };
    std::atomic<float> largest { 0.0f };

private:
    AudioFilterStreamer& streamer;
};

// Needs JUCE's JACK device type: its absence fails the fixture, while a missing server skips the
// test.
class JackDevice : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        juce::AudioIODeviceType* jack = nullptr;
        // The type is picked by its name; if several matched, the last one would be kept.
        for (auto* type : manager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                jack = type;
        ASSERT_NE (jack, nullptr) << "the build has no JACK device type (JUCE_JACK=1)";
        // The names read below come from this scan, so it must run first.
        jack->scanForDevices();
        // An empty list after the scan means no server answered.
        if (jack->getDeviceNames().isEmpty())
            GTEST_SKIP() << "no JACK server is reachable; start one with scripts/jack-dummy.sh start";

        manager.setCurrentAudioDeviceType ("JACK", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = jack->getDeviceNames()[0];
        setup.inputDeviceName = jack->getDeviceNames (true)[0];
        setup.useDefaultInputChannels = true;
        setup.useDefaultOutputChannels = true;
        // The manager returns an empty string on success and the error text otherwise, which the
        // assertion prints.
        const auto error = manager.setAudioDeviceSetup (setup, true);
        ASSERT_TRUE (error.isEmpty()) << error;
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        ASSERT_EQ (manager.getCurrentAudioDevice()->getTypeName(), "JACK");

        // Eight full-band bars at short delays, half wet.
        for (int k = 0; k < 8; ++k)
        {
            // d steps 0.01, 0.02, … 0.08; for k = 3, d = 0.04 and the bar is created as (3, 0.96,
            // 1, 0.96, 0).
            const float d = 0.01f + 0.01f * (float) k;
            effect.createBar (k, 1.0f - d, 1.0f, 1.0f - d, 0.0f);
            effect.setIndexedParameter (RariZuz::pActive + k, 1.0f);
        }
        effect.setIndexedParameter (RariZuz::pMix, 0.5f);
        // The streamer is told the manager but is not added as a callback itself: capture is, and
        // it forwards every block.
        streamer.setDeviceManager (&manager);
        manager.addAudioCallback (&capture);
    }

    void TearDown() override
    {
        // The callback goes before the device is closed, so no block reaches capture, and through
        // it the streamer, once teardown has begun.
        manager.removeAudioCallback (&capture);
        manager.closeAudioDevice();
        TempFolderTest::TearDown();
    }

    juce::File noiseFile (double rate, double seconds)
    {
        // Stereo, 16-bit, rate × seconds frames; channel c is a 0.3 sine whose phase step is 0.05
        // × (c + 1), plus a term in [0, 0.05), so no sample exceeds 0.35 in magnitude.
        return wavFile ("noise.wav", rate, 2, (juce::int64) (rate * seconds), 16, [] (int c, juce::int64 k) {
            return 0.3f * std::sin ((float) k * 0.05f * (float) (c + 1)) + 0.05f * (float) ((k * 7919) % 101) / 101.0f;
        });
    }

    // Waits for about `seconds` of audio.
    void playFor (double seconds)
    {
        // The device's own rate, not the file's, turns seconds into frames.
        const auto rate = manager.getCurrentAudioDevice()->getCurrentSampleRate();
        // The target is counted from the frames already seen, so each call waits anew: at 48000
        // Hz, one second adds 48000 frames.
        const auto target = capture.frames.load() + (juce::int64) (rate * seconds);
        EXPECT_EVENTUALLY (capture.frames.load() >= target);
    }

    // Declaration order matters: streamer refers to effect and capture to streamer, so each
    // follows what it uses and is destroyed before it.
    juce::AudioDeviceManager manager;
    RariZuz effect;
    AudioFilterStreamer streamer { &effect, nullptr };
    CapturingCallback capture { streamer };
};
} // namespace

TEST_F (JackDevice, PlaysASoundFileThroughTheSpectralDelay)
{
    auto* device = manager.getCurrentAudioDevice();
    EXPECT_EQ (streamer.getCurrentDevice(), device);
    // Opening the device in SetUp has already handed its rate to the effect through the streamer.
    EXPECT_EQ (effect.getSampleRate(), device->getCurrentSampleRate());

    // The file is written at the device's rate, so no rate conversion takes part in this test.
    streamer.initAudioReader (noiseFile (device->getCurrentSampleRate(), 3.0));
    ASSERT_NE (streamer.getAudioReader(), nullptr);
    ASSERT_TRUE (streamer.getAudioReader()->isValid());
    // The effect is configured for the file's channel count in and two channels out.
    ASSERT_TRUE (streamer.reconfigureEffect (streamer.getAudioReader()->numChannels, 2));
    streamer.readerReady.store (true);
    // A fresh reader has seen no block yet, so the start does not wait for
    // one: the next blocks apply it.
    streamer.startPlay();
    EXPECT_EVENTUALLY (streamer.isPlaying());

    const int before = capture.callbacks.load();
    playFor (1.0);
    const int blocks = capture.callbacks.load() - before;
    // Blocks expected per second, e.g. 48000 / 1024 ≈ 46.9; the test asks for more than half of
    // that.
    const double expected = device->getCurrentSampleRate() / device->getCurrentBufferSizeSamples();
    EXPECT_GT (blocks, expected / 2) << "device callbacks in about a second";
    EXPECT_EQ (capture.nonFinite.load(), 0);
    EXPECT_GT (capture.largest.load(), 0.01f) << "the output is not silent";
    // The upper bound catches runaway output without fixing the exact level.
    EXPECT_LE (capture.largest.load(), 4.0f);
    EXPECT_GT (streamer.filePosition.load(), 0.3f);
    EXPECT_GT (streamer.getMagnitude (0), 0.0f);
}

TEST_F (JackDevice, ARateTheServerDoesNotRunIsRefusedAndMarked)
{
    auto* device = manager.getCurrentAudioDevice();
    const double serverRate = device->getCurrentSampleRate();
    // Whichever of 44100 and 48000 the server does not run, so the file's rate always differs from
    // the device's.
    const double otherRate = serverRate == 44100.0 ? 48000.0 : 44100.0;

    streamer.setSrMode (0, false);
    streamer.initAudioReader (noiseFile (otherRate, 2.0));
    ASSERT_NE (streamer.getCurrentDevice(), nullptr);
    EXPECT_EQ (streamer.getCurrentDevice()->getCurrentSampleRate(), serverRate);
    // A rate the device does not run is flagged by a trailing "!" in the short rate text.
    EXPECT_TRUE (streamer.getShortSampleRate().endsWith ("!")) << streamer.getShortSampleRate();
    // The reader's ratio is file rate over device rate, e.g. 44100 / 48000 = 0.91875.
    EXPECT_FLOAT_EQ ((float) streamer.getAudioReader()->srRatio.load(), (float) (otherRate / serverRate));

    // The device still runs through the manager, and plays the file.
    ASSERT_TRUE (streamer.reconfigureEffect (2, 2));
    streamer.readerReady.store (true);
    streamer.startPlay();
    const int before = capture.callbacks.load();
    playFor (0.5);
    // Only growth in the block count is asked for here, as a sign the device kept running after
    // the refusal.
    EXPECT_GT (capture.callbacks.load(), before);
    EXPECT_EQ (capture.nonFinite.load(), 0);
    EXPECT_GT (capture.largest.load(), 0.01f);
}
