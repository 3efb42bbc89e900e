// Resident memory of one spectral delay engine at every frame size, stereo,
// prepared for blocks of 512 at 44.1 kHz, with 8 active full-band bars with
// feedback and edge smoothing, after 10 s of audio.
//
// Each frame size is measured in a process of its own (this program runs
// itself once per size), so memory another size freed cannot be reused and
// hide growth. In it a first engine makes the process-wide tables of the
// size; the resident growth a second engine then brings is what an
// instance costs.
//   frame    N
//   MiB      resident growth of the second engine
//   goal     the figure set for an instance at any frame size
#include "RariZuzBenchEngine.h"

#include <juce_events/juce_events.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

extern char** environ;

namespace
{
using vokt_bench::residentKiB;

constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr double goalMiB = 24.0;

void play (RariZuz& fx, double seconds)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (2);
    for (int b = 0; b < (int) (seconds * rate / block); ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, (random.nextFloat() - 0.5f) * 0.2f);
        fx.processBlock (buffer, midi);
    }
}

// The child's part: prints the growth in KiB, or -1 when the size was not set.
int measure (int64_t n)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto first = makeBenchEngine (n, rate, block);
    play (*first, 0.5);
    const long before = residentKiB();
    auto second = makeBenchEngine (n, rate, block);
    if (first->getFftSize() != n || second->getFftSize() != n)
    {
        std::printf ("-1\n");
        return 1;
    }
    play (*second, 10.0);
    std::printf ("%ld\n", residentKiB() - before);
    return 0;
}

long runChild (const char* self, int64_t n)
{
    int out[2];
    if (pipe (out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, out[0]);
    const std::string size = std::to_string (n);
    char* const args[] = { const_cast<char*> (self), const_cast<char*> ("--size"), const_cast<char*> (size.c_str()), nullptr };
    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy (&actions);
    close (out[1]);
    std::string text;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read (out[0], chunk, sizeof (chunk))) > 0)
        text.append (chunk, (size_t) got);
    close (out[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid (pid, &status, 0);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1;
    return std::atol (text.c_str());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "--size") == 0)
        return measure (std::atoll (argv[2]));

    std::printf ("resident memory of one engine (stereo, 8 bars, prepared, 10 s played)\n");
    std::printf ("%8s %8s %8s\n", "frame", "MiB", "goal");
    bool allMet = true;
    for (int64_t n = 256; n <= RariZuz::maxFftSize; n *= 2)
    {
        const long kib = runChild ("/proc/self/exe", n);
        if (kib < 0)
        {
            std::printf ("%8lld   failed\n", (long long) n);
            allMet = false;
            continue;
        }
        const double mib = (double) kib / 1024.0;
        allMet = allMet && mib <= goalMiB;
        std::printf ("%8lld %8.1f %8s\n", (long long) n, mib, mib <= goalMiB ? "met" : "over");
        std::fflush (stdout);
    }
    return allMet ? 0 : 1;
}
