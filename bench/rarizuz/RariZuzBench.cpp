// The spectral delay, stereo, in blocks of 512 at 44.1 kHz, with 8 active
// full-band bars at different delays, all with feedback and edge smoothing,
// for N = 256, 2048 and 131072.
//   realtime_x     seconds of audio processed per second of CPU
//   fft_realtime_x the same for the bare transforms of those frames alone
//                  (2 forward and 2 inverse windowed transforms per frame)
//   engine_frame_us, bare_frame_us
//                  engine and bare transform time per frame, in CPU time,
//                  taken in alternating groups of blocks in the same run
//   ratio_to_fft   engine time per frame / bare transform time per frame
// Before the benchmarks, the resident memory one engine adds and the time
// one takes to construct are printed.
#include "BenchSupport.h"
#include "RariZuzBenchEngine.h"
#include "WindowedFFT.h"
#include "Utilities.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using vokt_bench::log2Of;
using vokt_bench::residentKiB;
using vokt_bench::threadSeconds;

constexpr double rate = 44100.0;
constexpr int block = 512;

// The bare transforms of one frame: 2 windowed forward and 2 windowed
// inverse transforms, with one window as the engine has.
class BareFrame
{
public:
    explicit BareFrame (int64_t n) : t (RariZuz::frameCapacity), frame ((size_t) n)
    {
        t.setSize (log2Of (n));
        juce::Random random (1);
        for (auto& x : frame)
            x = random.nextFloat() - 0.5f;
    }

    void once()
    {
        for (int k = 0; k < 2; ++k)
        {
            work[k] = frame;
            t.directFFT (work[k].data());
        }
        for (int k = 0; k < 2; ++k)
            t.inverseFFT (work[k].data());
        benchmark::DoNotOptimize (work[0].data());
        benchmark::DoNotOptimize (work[1].data());
    }

private:
    WindowedFFT t;
    std::vector<float> frame, work[2];
};

void BM_RariZuzStereo8Bars (benchmark::State& state)
{
    const int64_t n = state.range (0);
    BareFrame bare (n);
    auto fx = makeBenchEngine (n, rate, block);
    if (fx->getFftSize() != n)
    {
        state.SkipWithError ("frame size not set");
        return;
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (2);
    std::vector<std::vector<float>> source (2, std::vector<float> ((size_t) block));
    for (auto& channel : source)
        for (auto& x : channel)
            x = (random.nextFloat() - 0.5f) * 0.2f;

    // Every group of 64 blocks is followed by the bare transforms of as many
    // frames (see vokt_bench::timeSideBySide).
    constexpr int group = 64;
    const double framesPerBlock = (double) block / (double) (n / 4);
    const int bareFrames = std::max (1, (int) std::lround (group * framesPerBlock));
    const auto [engineSeconds, bareSeconds, engineBlocks, bareDone] = vokt_bench::timeSideBySide (
        state, group, bareFrames,
        [&]
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data(), block);
            fx->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        },
        [&] { bare.once(); });

    if (engineBlocks == 0 || bareDone == 0)
        return;
    const double bareFrame = bareSeconds / (double) bareDone;
    const double engineFrame = engineSeconds / ((double) engineBlocks * framesPerBlock);
    state.counters["realtime_x"] = benchmark::Counter ((double) block / rate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fft_realtime_x"] = ((double) (n / 4) / rate) / bareFrame;
    state.counters["bare_frame_us"] = bareFrame * 1e6;
    state.counters["engine_frame_us"] = engineFrame * 1e6;
    state.counters["ratio_to_fft"] = engineFrame / bareFrame;
}
BENCHMARK (BM_RariZuzStereo8Bars)->Arg (256)->Arg (2048)->Arg (131072)->Unit (benchmark::kMicrosecond);

void printInstanceCost()
{
    // A first engine makes the process-wide tables; the second one's growth
    // is what an instance costs.
    auto first = makeBenchEngine (2048, rate, block);

    // Construction alone (the constructor sets N = 2048), fastest and
    // median of 7, in wall time and in this thread's CPU time (which a
    // loaded machine does not stretch).
    std::vector<double> wall, cpu;
    for (int k = 0; k < 7; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        auto fx = std::make_unique<RariZuz>();
        cpu.push_back (1e3 * (threadSeconds() - cpuStart));
        wall.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (fx.get());
    }
    std::sort (wall.begin(), wall.end());
    std::sort (cpu.begin(), cpu.end());
    std::printf ("construction of one engine: wall %.1f ms fastest, %.1f ms median; CPU %.1f ms fastest, %.1f ms median (of %d)\n",
                 wall.front(), wall[wall.size() / 2], cpu.front(), cpu[cpu.size() / 2], (int) wall.size());

    const long before = residentKiB();
    auto second = makeBenchEngine (2048, rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < 200; ++b)
    {
        buffer.clear();
        second->processBlock (buffer, midi);
    }
    const long after = residentKiB();
    std::printf ("resident memory of one engine (N = 2048, stereo, prepared and running): %.1f MiB\n",
                 (double) (after - before) / 1024.0);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    printInstanceCost();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
