/*
 * Windows and transforms one frame in place: directFFT windows and then runs rffts, while
 * inverseFFT runs riffts and then windows. A process-wide object count, guarded by a mutex, frees
 * the shared FFT tables when the last object goes. setSize makes the tables and the window, and
 * until one call succeeds fftSize stays 0, so both frame calls return at once.
 */
#include "WindowedFFT.h"

#include "fftRoutines.h"


#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
std::mutex lifecycleMutex; // object count and the table release it triggers
int numObject = 0;

constexpr double kTwoPi = 6.283185307179586476925;
} // namespace

WindowedFFT::WindowedFFT (int64_t capacityToUse)
    : capacity (std::max<int64_t> (capacityToUse, 0))
{
    const std::lock_guard<std::mutex> lock (lifecycleMutex);
    ++numObject;
    setSize (10);
}

WindowedFFT::~WindowedFFT()
{
    const std::lock_guard<std::mutex> lock (lifecycleMutex);
    if (--numObject == 0)
        fftFree();
}

int WindowedFFT::getNumObjects() noexcept
{
    const std::lock_guard<std::mutex> lock (lifecycleMutex);
    return numObject;
}

bool WindowedFFT::setSize (int64_t M)
{
    if (M < 2 || M > kFftMaxLog2Size)
        return false;
    const int64_t N = int64_t (1) << M;
    // Every refusal returns before the window or the sizes change, so a failed call leaves the
    // previous size in use.
    if (N > capacity || fftInit (M) != 0)
        return false;

    // The window holds the current size only (a frame-size change is never
    // made on the audio thread); a smaller size gives the memory back.
    const auto n = static_cast<std::size_t> (N);
    if (window.size() != n)
    {
        window.resize (n);
        if (window.capacity() > n)
            window.shrink_to_fit();
    }

    fftLog2Size = M;
    fftSize = N;
    windowLength = halfWindow ? N / 2 : N;

    // Zeroing first leaves the second half at 0 when halfWindow limits windowLength to N/2.
    std::fill (window.begin(), window.end(), 0.0f);
    // Dividing by length - 1 makes both ends 0: for N = 1024, i = 1023 gives cos (2 pi) = 1, so w
    // = 0.
    const double lengthLessOne = static_cast<double> (static_cast<float> (windowLength - 1));
    for (int64_t i = 0; i < windowLength; ++i)
    {
        const double c = std::cos (kTwoPi * static_cast<double> (i) / lengthLessOne);
        const double w = sqrtWindow ? std::sqrt ((1.0 - c) * 0.5) : 0.5 - 0.5 * c;
        window[static_cast<std::size_t> (i)] = static_cast<float> (w);
    }
    return true;
}

void WindowedFFT::applyWindow (float* data) const noexcept
{
    const float* w = window.data();
    for (int64_t i = 0; i < fftSize; ++i)
        data[i] *= w[i];
}

void WindowedFFT::directFFT (float* data) const
{
    const NoDenormals noDenormals;
    if (fftSize == 0)
        return;
    applyWindow (data);
    // A failed transform yields a silent frame.
    if (! rffts (data, fftLog2Size, 1))
        std::fill (data, data + fftSize, 0.0f);
}

void WindowedFFT::inverseFFT (float* data) const
{
    const NoDenormals noDenormals;
    if (fftSize == 0)
        return;
    if (! riffts (data, fftLog2Size, 1))
        std::fill (data, data + fftSize, 0.0f);
    applyWindow (data);
}
