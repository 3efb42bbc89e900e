// Test entry point: the main thread is JUCE's message thread for the whole
// run, so timers, change broadcasters and components work in every test.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A bare X server (Xvfb) answers some of JUCE's window-manager requests with
// errors such as BadAtom; Xlib's default handler then ends the process. JUCE
// installs a tolerant handler only in its application class, so the test
// runner does the same before any window can appear.
void ignoreXErrors()
{
    void* lib = dlopen ("libX11.so.6", RTLD_NOW);
    if (lib == nullptr)
        return;
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto set = reinterpret_cast<SetHandler> (dlsym (lib, "XSetErrorHandler")))
        set ([] (void*, void*) { return 0; });
}

// Tests that press keys and move the pointer through the X server need the
// display to themselves: on a display shared with tests running beside
// them, another test's window can come up over theirs and take the click or
// the keyboard focus. With VOKT_OWN_DISPLAY=1 (set by the build for such
// test programs) the process starts an X server of its own (Xvfb, which
// picks a free display number itself) and points DISPLAY at it; without
// Xvfb it stays on the display it was given.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        const char* wanted = std::getenv ("VOKT_OWN_DISPLAY");
        if (wanted == nullptr || std::string (wanted) != "1")
            return;
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        const pid_t parent = ::getpid();
        server = ::fork();
        if (server == 0)
        {
            ::close (fds[0]);
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);  // never outlives the tests
            if (::getppid() != parent)
                ::_exit (1);
            const int quiet = ::open ("/dev/null", O_WRONLY);
            if (quiet >= 0)
            {
                ::dup2 (quiet, 1);
                ::dup2 (quiet, 2);
            }
            const std::string fd = std::to_string (fds[1]);
            ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                      (char*) nullptr);
            ::_exit (127);
        }
        ::close (fds[1]);
        if (server < 0)
        {
            ::close (fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        for (;;)
        {
            pollfd p { fds[0], POLLIN, 0 };
            if (::poll (&p, 1, 30000) <= 0)
                break;
            char c = 0;
            if (::read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close (fds[0]);
        if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos)
        {
            std::fprintf (stderr, "no X server of its own (Xvfb did not start): the tests use DISPLAY as given\n");
            stop();
            return;
        }
        ::setenv ("DISPLAY", (":" + number).c_str(), 1);
    }
    ~OwnDisplay() { stop(); }
    OwnDisplay (const OwnDisplay&) = delete;
    OwnDisplay& operator= (const OwnDisplay&) = delete;

private:
    void stop()
    {
        if (server <= 0)
            return;
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = -1;
    }
    pid_t server = -1;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const OwnDisplay display;
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
