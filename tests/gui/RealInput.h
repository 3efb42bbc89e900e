#pragma once
// Input as a person gives it: pointer moves, button presses and keys sent to
// the X server through the XTest extension, so that they reach a component
// on the test's display the way the window system delivers them (through
// JUCE's own event handling, hit testing, focus and click counting). libX11
// and libXtst are opened at run time: the test binaries link neither, and X's
// headers (with their macros) stay out of the tests.
// Threads: message thread only (the steps pump the message loop).
#include "GuiTestSupport.h"

#include <dlfcn.h>

namespace realinput
{
class XTest
{
public:
    static XTest& get()
    {
        static XTest instance;
        return instance;
    }

    // False without a display or without the XTest library.
    bool available() const { return display != nullptr; }

    // Each step is flushed to the server and given time to reach the window.
    void moveTo (juce::Point<int> screen)
    {
        motion (display, -1, screen.x, screen.y, 0);
        settle();
    }
    void button (bool down, unsigned int which = 1)
    {
        buttonEvent (display, which, down ? 1 : 0, 0);
        settle();
    }
    // keysym: an X name such as "z", "Delete", "Control_L", "Shift_L".
    bool key (const char* keysym, bool down)
    {
        const auto code = toKeycode (display, toKeysym (keysym));
        if (code == 0)
            return false;
        keyEvent (display, code, down ? 1 : 0, 0);
        settle();
        return true;
    }

private:
    XTest()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtst == nullptr)
            return;
        auto open = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
        toKeysym = reinterpret_cast<unsigned long (*) (const char*)> (dlsym (x11, "XStringToKeysym"));
        toKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (x11, "XKeysymToKeycode"));
        motion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (dlsym (xtst, "XTestFakeMotionEvent"));
        buttonEvent = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeButtonEvent"));
        keyEvent = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeKeyEvent"));
        if (open == nullptr || sync == nullptr || toKeysym == nullptr || toKeycode == nullptr || motion == nullptr
            || buttonEvent == nullptr || keyEvent == nullptr)
            return;
        display = open (nullptr);
        // The test's own display repeats no key: a test starved of the CPU
        // between a key's press and its release must not type it twice.
        if (display != nullptr)
            if (auto repeatOff = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XAutoRepeatOff")))
            {
                repeatOff (display);
                sync (display, 0);
            }
    }

    void settle()
    {
        sync (display, 0);
        guitest::pumpMessages (40);
    }

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    int (*sync) (void*, int) = nullptr;
    unsigned long (*toKeysym) (const char*) = nullptr;
    unsigned char (*toKeycode) (void*, unsigned long) = nullptr;
    int (*motion) (void*, int, int, int, unsigned long) = nullptr;
    int (*buttonEvent) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*keyEvent) (void*, unsigned int, int, unsigned long) = nullptr;
};

// A component shown in a window of its own at (x, y) on the screen for the
// life of the scope; ready() once the window system shows it.
class OnScreen
{
public:
    OnScreen (juce::Component& c, int x, int y) : component (c)
    {
        guitest::ignoreXErrorsLikeAnApplication();
        component.setTopLeftPosition (x, y);
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
        component.toFront (true);
        shown = guitest::pumpUntil ([this] { return component.isShowing(); });
        guitest::pumpMessages (100);
    }
    ~OnScreen() { component.removeFromDesktop(); }

    bool ready() const { return shown && XTest::get().available(); }
    juce::Point<int> screen (int x, int y) const { return component.localPointToGlobal (juce::Point<int> (x, y)); }

    // A press and release of the left button at (x, y) without moving.
    void click (int x, int y) const
    {
        auto& input = XTest::get();
        input.moveTo (screen (x, y));
        input.button (true);
        input.button (false);
    }
    // A press at `from`, moves in `steps` to `to`, a release there.
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 6) const
    {
        auto& input = XTest::get();
        input.moveTo (screen (from.x, from.y));
        input.button (true);
        for (int k = 1; k <= steps; ++k)
        {
            const auto p = from + (to - from) * k / steps;
            input.moveTo (screen (p.x, p.y));
        }
        input.button (false);
    }
    // A key, with a modifier key held around it when one is named.
    bool key (const char* keysym, const char* modifier = nullptr) const
    {
        auto& input = XTest::get();
        if (modifier != nullptr && ! input.key (modifier, true))
            return false;
        const bool sent = input.key (keysym, true) && input.key (keysym, false);
        if (modifier != nullptr)
            input.key (modifier, false);
        return sent;
    }

private:
    juce::Component& component;
    bool shown = false;
};
} // namespace realinput
