// The crunch engine, stereo with the auxiliary source on (side chain), in
// blocks of 512 at 44.1 kHz, for N = 4, 128, 1024 and 8192.
//   realtime_x     seconds of audio processed per second of CPU
//   frame_us, bare_frame_us
//                  engine time per frame and the time of the bare analysis
//                  and synthesis of that frame (4 analyses, 2 syntheses),
//                  in this thread's CPU time, taken in alternating groups
//                  of blocks in the same run
//   ratio_to_fft   engine time per frame / bare transform time per frame
#include "BenchSupport.h"
#include "FFTUtils.h"
#include "Zuveruva.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
using vokt_bench::log2Of;

constexpr double rate = 44100.0;
constexpr int block = 512;

// The bare transforms of one frame of size n: 4 analyses and 2 syntheses.
class BareFrame
{
public:
    explicit BareFrame (int n) : frame ((size_t) n), work ((size_t) n)
    {
        for (int k = 0; k < 6; ++k)
        {
            t.push_back (std::make_unique<FFTUtils> (8196));
            t.back()->setSize (log2Of (n));
            t.back()->sampleRate.store ((float) rate);
        }
        juce::Random random (1);
        for (auto& x : frame)
            x = random.nextFloat() - 0.5f;
    }

    void once()
    {
        for (int k = 0; k < 4; ++k)
        {
            std::copy (frame.begin(), frame.end(), work.begin());
            t[(size_t) k]->analyse (work.data());
        }
        for (int k = 4; k < 6; ++k)
        {
            t[(size_t) k]->setAmplitudes (t[0]->getAmplitudes (nullptr));
            t[(size_t) k]->setFrequences (t[0]->getFrequences (nullptr));
            t[(size_t) k]->synthesis (work.data());
        }
        benchmark::DoNotOptimize (work.data());
    }

private:
    std::vector<std::unique_ptr<FFTUtils>> t;
    std::vector<float> frame, work;
};

void BM_ZuveruvaStereoWithAux (benchmark::State& state)
{
    const int n = (int) state.range (0);
    BareFrame bare (n);

    Zuveruva fx;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    fx.setBusesLayout (layout);
    fx.setRateAndBufferSizeDetails (rate, block);
    fx.prepareToPlay (rate, block);
    fx.setIndexedParameter (Zuveruva::kBands, (float) (log2Of (n) - 2) / 11.0f);
    fx.setIndexedParameter (Zuveruva::kAuxOn, 2.0f / 3.0f);
    fx.setIndexedParameter (Zuveruva::kMix, 0.7f);
    fx.setIndexedParameter (Zuveruva::kBalance, 0.6f);
    fx.setIndexedParameter (Zuveruva::kAuxDepth, 0.8f);

    juce::AudioBuffer<float> buffer (4, block);
    juce::MidiBuffer midi;
    juce::Random random (2);
    std::vector<std::vector<float>> source (4, std::vector<float> ((size_t) block));
    for (auto& channel : source)
        for (auto& x : channel)
            x = random.nextFloat() - 0.5f;

    // Every group of 64 blocks is followed by the bare transforms of as many
    // frames (see vokt_bench::timeSideBySide).
    constexpr int group = 64;
    const double framesPerBlock = (double) block / (double) (n / 4);
    const int bareFrames = std::max (1, (int) std::lround (group * framesPerBlock));
    const auto [engineSeconds, bareSeconds, engineBlocks, bareDone] = vokt_bench::timeSideBySide (
        state, group, bareFrames,
        [&]
        {
            for (int c = 0; c < 4; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data(), block);
            fx.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        },
        [&] { bare.once(); });

    if (engineBlocks == 0 || bareDone == 0)
        return;
    const double bareFrame = bareSeconds / (double) bareDone;
    const double engineFrame = engineSeconds / ((double) engineBlocks * framesPerBlock);
    state.counters["realtime_x"] = (double) engineBlocks * block / rate / engineSeconds;
    state.counters["fft_realtime_x"] = ((double) (n / 4) / rate) / bareFrame;
    state.counters["frame_us"] = engineFrame * 1e6;
    state.counters["bare_frame_us"] = bareFrame * 1e6;
    state.counters["ratio_to_fft"] = engineFrame / bareFrame;
}
BENCHMARK (BM_ZuveruvaStereoWithAux)->Arg (4)->Arg (128)->Arg (1024)->Arg (8192)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
