// What the benchmark programs share: this thread's CPU clock, the resident
// memory of the process, and the side-by-side timing of an engine against
// its reference (its bare transforms) in one run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>

namespace vokt_bench
{
// CPU seconds this thread has used.
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// The exponent M of the power of two N = 2^M (rounded up).
inline int log2Of (int64_t n)
{
    int m = 0;
    while ((int64_t (1) << m) < n)
        ++m;
    return m;
}

// The process's resident memory in KiB (VmRSS), or -1 when unknown.
inline long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

// Engine and reference timed side by side: every group of engine blocks is
// followed by bareFrames runs of the reference, both in this thread's CPU
// time, so a change of load during the run moves both and their ratio holds.
// The reference is left out of the benchmark's own timing.
struct SideBySide
{
    double engineSeconds = 0.0, bareSeconds = 0.0;
    long engineBlocks = 0, bareDone = 0;
};

template <typename Block, typename Bare>
SideBySide timeSideBySide (benchmark::State& state, int group, int bareFrames, Block&& processBlock, Bare&& bareOnce)
{
    SideBySide times;
    int inGroup = 0;
    double groupStart = 0.0;
    for (auto _ : state)
    {
        if (inGroup == 0)
            groupStart = threadSeconds();
        processBlock();

        if (++inGroup == group)
        {
            times.engineSeconds += threadSeconds() - groupStart;
            times.engineBlocks += group;
            inGroup = 0;

            state.PauseTiming();
            const double start = threadSeconds();
            for (int f = 0; f < bareFrames; ++f)
                bareOnce();
            times.bareSeconds += threadSeconds() - start;
            times.bareDone += bareFrames;
            state.ResumeTiming();
        }
    }
    return times;
}
} // namespace vokt_bench
