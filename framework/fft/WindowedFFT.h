#pragma once
// The plain level of short-time analysis and resynthesis of one frame of
// N = 2^M samples: window and transform (directFFT), or transform back and
// window (inverseFFT), the spectrum left packed as rffts makes it. It holds
// the window and nothing else, so one object serves every channel of its
// owner in turn. FFTUtils adds the phase-vocoder level on top of it.
//
// Threads: constructor, destructor and setSize on the message thread while the owner's processing is stopped (setSize makes the window for the new N, so it may allocate); directFFT and inverseFFT on the owner's audio thread (no allocation, no lock, nothing in the object changes).
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#else
#include <juce_audio_basics/juce_audio_basics.h>
#endif

class WindowedFFT
{
public:
    // capacity: the largest N the owner will set. The window holds the
    // current N only. Starts at N = 1024 when the capacity allows it (else
    // at size 0, where every frame operation does nothing until a setSize
    // succeeds).
    explicit WindowedFFT (int64_t capacity);
    ~WindowedFFT();

    WindowedFFT (const WindowedFFT&) = delete;
    WindowedFFT& operator= (const WindowedFFT&) = delete;

    // Size change to N = 2^M: makes the FFT tables and the window. Refused
    // (false, nothing changes) when M < 2, when N exceeds the capacity or
    // when the FFT tables cannot be made.
    bool setSize (int64_t M);

    void directFFT (float* data) const;  // window, then forward transform
    void inverseFFT (float* data) const; // inverse transform, then window

    int64_t getFftSize() const noexcept { return fftSize; }
    int64_t getFftLog2Size() const noexcept { return fftLog2Size; }
    int64_t getWindowLength() const noexcept { return windowLength; }
    int64_t getCapacity() const noexcept { return capacity; }
    int64_t getOverlap() const noexcept { return overlap; }
    const float* getWindow() const noexcept { return window.data(); }

    // Number of live objects (FFTUtils included); the FFT tables are freed
    // when it falls to 0.
    static int getNumObjects() noexcept;

    // Window shape, taking effect at the next setSize; change only while
    // the owner's processing is stopped.
    bool sqrtWindow = false; // square root of the Hann window
    bool halfWindow = false; // window over the first N/2 samples only

protected:
    void applyWindow (float* data) const noexcept;

    // Denormals flushed to zero for the scope, as juce::ScopedNoDenormals
    // does, but the control register is left alone when they are already
    // (inside an engine's block they are): writing it costs more than a
    // frame of a few bins.
#if defined(__SSE2__)
    class NoDenormals
    {
    public:
        NoDenormals() noexcept : saved (_mm_getcsr())
        {
            if ((saved & flags) != flags)
                _mm_setcsr (saved | flags);
        }
        ~NoDenormals()
        {
            if ((saved & flags) != flags)
                _mm_setcsr (saved);
        }
        NoDenormals (const NoDenormals&) = delete;
        NoDenormals& operator= (const NoDenormals&) = delete;

    private:
        static constexpr unsigned int flags = 0x8040; // flush to zero, denormals are zero
        const unsigned int saved;
    };
#else
    using NoDenormals = juce::ScopedNoDenormals;
#endif

private:
    const int64_t capacity;
    const int64_t overlap = 4;
    int64_t windowLength = 0;
    int64_t fftSize = 0;
    int64_t fftLog2Size = 0;
    std::vector<float> window;
};
