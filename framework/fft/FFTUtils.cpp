/*
 * Analyses and resynthesises audio frames through a windowed FFT, keeping per-bin arrays of half
 * the FFT size. analyse windows a frame, runs a forward real FFT and lets the active kernels fill
 * real and imaginary parts, amplitudes, phases and frequences. synthesis runs the other way: the
 * kernels build bins from amplitudes and frequences through a phase accumulator, then an inverse
 * FFT and the window give the output frame. Construction and each successful setSize resize the
 * arrays and reset the running phase state, and the getters and setters copy half the FFT size of
 * values.
 */
#include "FFTUtils.h"

#include "fftKernels.h"
#include "fftRoutines.h"


#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925;
constexpr double kSqrt2 = 1.41421356237309504880;

// Sizes an array to exactly n entries: new entries are zero, the first ones
// keep their values, and a smaller size gives the memory back.
template <typename T>
void fitArray (std::vector<T>& v, std::size_t n)
{
    if (v.size() == n)
        return;
    v.resize (n);
    // Capacity is returned only when it exceeds n, so growing back to a size already held
    // reallocates.
    if (v.capacity() > n)
        v.shrink_to_fit();
}

// Expected phase advance of bin 1 over one hop, rounded to single precision.
float hopAdvance (int64_t overlap) { return static_cast<float> (kTwoPi / static_cast<double> (overlap)); }
} // namespace

FFTUtils::FFTUtils (int64_t capacityToUse)
    : WindowedFFT (capacityToUse)
{
    sizeBins();
}

bool FFTUtils::setSize (int64_t M)
{
    if (! WindowedFFT::setSize (M))
        return false;
    sizeBins();
    return true;
}

void FFTUtils::sizeBins()
{
    // The arrays hold the bins of the current size only (a frame-size
    // change is never made on the audio thread).
    const auto bins = static_cast<std::size_t> (getFftSize() / 2);
    for (auto* v : { &realPart, &imagPart, &frequences, &phases, &amplitudes })
        fitArray (*v, bins);
    fitArray (phaseAccumulator, bins);
    // State from the old size would not match the new bins, so phases, the accumulator and the
    // first-frame flag start again.
    resetRunningState();
}

void FFTUtils::resetRunningState() noexcept
{
    std::fill (phases.begin(), phases.end(), 0.0f);
    std::fill (phaseAccumulator.begin(), phaseAccumulator.end(), 0.0);
    firstFrame = true;
}

// At 44100 Hz and a 1024-point FFT each bin spans about 43.07 Hz.
float FFTUtils::binHz() const noexcept { return sampleRate.load (std::memory_order_relaxed) / static_cast<float> (getFftSize()); }

void FFTUtils::analyse (float* data)
{
    const NoDenormals noDenormals;
    // With size 0 there are no bins, and data is left unchanged.
    if (getFftSize() == 0)
        return;

    applyWindow (data);
    // A failed transform leaves a zeroed frame, so the kernels never read partial output.
    if (! rffts (data, getFftLog2Size(), 1))
        std::fill (data, data + getFftSize(), 0.0f);

    vokt_fft::AnalysisBins args;
    args.spectrum = data;
    args.realPart = realPart.data();
    args.imagPart = imagPart.data();
    args.amplitudes = amplitudes.data();
    args.phases = phases.data();
    args.frequences = frequences.data();
    args.bins = getFftSize() / 2;
    args.computeAmplitudes = computeAmplitudes;
    args.computeFrequences = computeFrequences;
    // With an overlap of 4 this is 2π/4, about 1.5708 radians per hop.
    args.omega = static_cast<double> (hopAdvance (getOverlap()));
    args.deviationGain = static_cast<double> (getOverlap()) * 0.5;
    args.binHz = binHz();
    vokt_fft::setExpectedAdvance (args);
    vokt_fft::activeKernels().analyseBins (args);
}

void FFTUtils::synthesis (float* data)
{
    const NoDenormals noDenormals;
    if (getFftSize() == 0)
        return;

    vokt_fft::SynthesisBins args;
    args.amplitudes = amplitudes.data();
    args.frequences = frequences.data();
    args.phases = phases.data();
    args.accumulator = phaseAccumulator.data();
    args.realPart = realPart.data();
    args.imagPart = imagPart.data();
    args.out = data;
    args.bins = getFftSize() / 2;
    args.firstFrame = firstFrame.load (std::memory_order_relaxed);
    // With an overlap of 4 and bins of 43.07 Hz, this gives about 0.0365 radians per hertz.
    args.phaseStep = static_cast<double> (hopAdvance (getOverlap())) / static_cast<double> (binHz());
    args.mixDry = wetGain != 1.0f;
    // A wet gain of exactly 1 skips the dry mix and scales the wet signal by √2 alone.
    args.wetScale = args.mixDry ? static_cast<float> (static_cast<double> (wetGain) * kSqrt2) : 1.4142135f;
    args.dryScale = static_cast<float> (static_cast<double> (dryGain) * kSqrt2);
    vokt_fft::activeKernels().synthesiseBins (args);
    // Only the first call after a reset passes true to the kernels.
    firstFrame.store (false, std::memory_order_relaxed);

    if (! riffts (data, getFftLog2Size(), 1))
        std::fill (data, data + getFftSize(), 0.0f);
    applyWindow (data);
}

float* FFTUtils::getAmplitudes (float* destination)
{
    // A null destination copies nothing, and the internal array is still returned.
    if (destination != nullptr)
        std::copy_n (amplitudes.data(), getFftSize() / 2, destination);
    return amplitudes.data();
}

float* FFTUtils::getFrequences (float* destination)
{
    if (destination != nullptr)
        std::copy_n (frequences.data(), getFftSize() / 2, destination);
    return frequences.data();
}

float* FFTUtils::getPhases (float* destination)
{
    if (destination != nullptr)
        std::copy_n (phases.data(), getFftSize() / 2, destination);
    return phases.data();
}

// source must hold at least half the FFT size of values.
void FFTUtils::setAmplitudes (const float* source) { std::copy_n (source, getFftSize() / 2, amplitudes.data()); }

void FFTUtils::setFrequences (const float* source) { std::copy_n (source, getFftSize() / 2, frequences.data()); }

void FFTUtils::setPhases (const float* source) { std::copy_n (source, getFftSize() / 2, phases.data()); }
