// The waveform view: loop editing by the mouse and its validation, the time
// format, the normalised loop of the plug-in, a file of zero length.
#include "PlayerUiTestSupport.h"
#include "RealInput.h"
#include "SoundEditorComponent.h"

using namespace guitest;
using namespace playertest;

namespace
{
// A 10-second file shown at 1000 pixels: 100 pixels per second.
struct WaveformFixture : KitTest
{
    // The members are built in declaration order, so sounds exists before file is written into it,
    // file before loaded reads it, and loaded before view takes its thumbnail. Reordering the
    // fields would break this initialiser list.
    WaveformFixture() : file (sounds.wav ("ten.wav", 10.0)), loaded (file), view (&loaded.thumbnail)
    {
        view.setSize (1000, 40);
        // The recorder keeps every action message the view sends, such as "Position 0.5", until
        // take() empties it. The tests compare its list after each gesture.
        view.addActionListener (&actions);
    }

    // This is the same setLoop call, with false, that later tests use as the owner's loop.
    void loop (double s, double e) { view.setLoop (s, e, false); }
    std::pair<double, double> getLoop() const
    {
        // Both values start at -1, so a value that getLoop leaves unwritten shows up as -1 in a
        // failing expectation.
        double s = -1.0, e = -1.0;
        view.getLoop (&s, &e);
        return { s, e };
    }

    SoundFolder sounds;
    juce::File file;
    LoadedThumbnail loaded;
    SoundEditorComponent view;
    ActionRecorder actions;
};

using Log = std::vector<std::string>;
const auto shift = leftWith (juce::ModifierKeys::shiftModifier);
} // namespace

// The loop starts at 2..4 s, which is 200..400 px. Drags move by 0.01 s per pixel: 50 px to the
// left is 0.5 s.
TEST_F (WaveformFixture, LoopEditsByTheMouseAreValidated)
{
    struct Step
    {
        // Each step is replayed through press, drag or release at (x, y) with its modifier keys.
        enum Kind { press, drag, release } kind;
        float x, y;
        juce::ModifierKeys mods;
    };
    struct Case
    {
        const char* what;
        double start, end;  // loop before, seconds
        std::vector<Step> steps;
        double expectStart, expectEnd;
    };
    // Worked cases. A press at 300 dragged to 50 moves the loop 2.5 s to -0.5..1.5, which is
    // pushed back to 0..2. A drag to 990 gives 8.9..10.9, pushed back to 8..10. Moving 1 px right
    // and 20 px up shifts the centre to 3.01 and widens 2.0 s to 2.2 s, giving 1.91..4.11. Moving
    // 390 px down would collapse the loop, so it is kept at 2 px (0.02 s) around 3.01. A press
    // beside the loop first stretches the loop to that file edge (0..4 or 2..10) before the 10 px
    // move.
    const Case cases[] = {
        { "drag past the display start keeps the length", 2.0, 4.0,
          { { Step::press, 300, 10, left }, { Step::drag, 50, 10, left }, { Step::release, 50, 10, left } }, 0.0, 2.0 },
        { "drag past the display end keeps the length", 2.0, 4.0,
          { { Step::press, 300, 10, left }, { Step::drag, 990, 10, left }, { Step::release, 990, 10, left } }, 8.0, 10.0 },
        { "dragging up widens about the centre", 2.0, 4.0,
          { { Step::press, 300, 30, left }, { Step::drag, 301, 10, left }, { Step::release, 301, 10, left } }, 1.91, 4.11 },
        { "narrower than 2 px is widened back around its centre", 2.0, 4.0,
          { { Step::press, 300, 10, left }, { Step::drag, 301, 400, left }, { Step::release, 301, 400, left } }, 3.0, 3.02 },
        { "shift-press and drag makes a new loop", 2.0, 4.0,
          { { Step::press, 500, 10, shift }, { Step::drag, 700, 10, shift }, { Step::release, 700, 10, shift } }, 5.0, 7.0 },
        { "a click left of the loop leaves it alone", 2.0, 4.0,
          { { Step::press, 50, 10, left }, { Step::release, 50, 10, left } }, 2.0, 4.0 },
        { "a click right of the loop leaves it alone", 2.0, 4.0,
          { { Step::press, 700, 10, left }, { Step::release, 700, 10, left } }, 2.0, 4.0 },
        { "a drag from left of the loop moves it taken from the file start", 2.0, 4.0,
          { { Step::press, 50, 10, left }, { Step::drag, 60, 10, left }, { Step::release, 60, 10, left } }, 0.1, 4.1 },
        { "a drag from right of the loop moves it taken to the file end", 2.0, 4.0,
          { { Step::press, 700, 10, left }, { Step::drag, 690, 10, left }, { Step::release, 690, 10, left } }, 1.9, 9.9 },
    };
    for (const auto& c : cases)
    {
        loop (c.start, c.end);
        for (const auto& s : c.steps)
        {
            if (s.kind == Step::press)
                press (view, s.x, s.y, s.mods);
            else if (s.kind == Step::drag)
                drag (view, s.x, s.y, s.mods);
            else
                release (view, s.x, s.y, s.mods);
        }
        const auto [start, end] = getLoop();
        EXPECT_NEAR (start, c.expectStart, 1e-9) << c.what;
        EXPECT_NEAR (end, c.expectEnd, 1e-9) << c.what;
        // Whatever the gesture, the loop never ends up narrower than 2 px on screen.
        EXPECT_GE (view.getLoopEndX() - view.getLoopStartX(), 2.0) << c.what;
        EXPECT_EQ (view.getDragMode(), 0) << c.what;
    }
}

// The start edge lies at 200 px. A pointer at 204 is 4 px from it, inside the five-pixel grab
// zone, so hovering alone sets drag mode 3 before any press.
TEST_F (WaveformFixture, EdgesAreGrabbedWithinFivePixels)
{
    loop (2.0, 4.0);
    view.mouseMove (mouseAt (view, 204, 10, {}));
    EXPECT_EQ (view.getDragMode(), 3);
    press (view, 204, 10);
    drag (view, 150, 10);
    release (view, 150, 10);
    EXPECT_NEAR (getLoop().first, 1.5, 1e-9);

    // The end edge lies at 400 px. At 397 the pointer is 3 px away, which gives drag mode 4.
    // Dragging it to 100 would pass the start, now at 150 px, so the end is held at 152 px, which
    // is 1.52 s.
    view.mouseMove (mouseAt (view, 397, 10, {}));
    EXPECT_EQ (view.getDragMode(), 4);
    press (view, 397, 10);
    drag (view, 100, 10);  // not before the start: 2 px after it
    release (view, 100, 10);
    EXPECT_NEAR (getLoop().second, 1.52, 1e-9);
    EXPECT_EQ (actions.take(), Log {});  // drags send no position
}

TEST_F (WaveformFixture, AClickSendsThePositionAndLeavesTheLoop)
{
    // A local listener counts change broadcasts. It must be removed before it goes out of scope,
    // because the fixture's view outlives this test body.
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } changes;
    view.addChangeListener (&changes);
    loop (2.0, 4.0);
    // 50 px is 0.5 s, left of the loop. The click gives one position message and no change
    // broadcast, and it moves the cursor there.
    press (view, 50, 10);
    release (view, 50, 10);
    EXPECT_EQ (actions.take(), (Log { "Position 0.5" }));
    EXPECT_EQ (changes.changes, 0);
    EXPECT_EQ (getLoop(), std::make_pair (2.0, 4.0));
    EXPECT_DOUBLE_EQ (view.cursorTime, 0.5);

    // The owner's loop is refused while the user drags.
    press (view, 300, 10);
    drag (view, 320, 10);
    view.setLoop (7.0, 8.0, false);
    release (view, 320, 10);
    // The loop start is still where the drag left it, not at the 7.0 that setLoop tried to set.
    EXPECT_LT (getLoop().first, 7.0);
    view.removeChangeListener (&changes);
}

TEST_F (WaveformFixture, ZoomedDisplayMapsPixelsToItsWindow)
{
    // The window shows 2.5 s over 1000 px, which is 400 px per second. So x 400 maps to 5 + 1.0 =
    // 6.0 s and x 600 maps to 5 + 1.5 = 6.5 s.
    view.setDisplayNorm (0.5, 0.75);  // 5..7.5 s over 1000 px
    press (view, 400, 10, shift);
    drag (view, 600, 10, shift);
    release (view, 600, 10, shift);
    const auto [s, e] = getLoop();
    EXPECT_NEAR (s, 6.0, 1e-9);
    EXPECT_NEAR (e, 6.5, 1e-9);
}

TEST_F (WaveformFixture, NormalisedLoopNeverReachesOne)
{
    // In normalised mode getLoop reports fractions of the 10 s file. For example, 2..4 s reads as
    // 0.2..0.4, and an end at or past the file end reads as 0.9999999.
    view.normalised = true;
    struct Case
    {
        double s, e, expectS, expectE;
    };
    const Case cases[] = {
        { 2.0, 4.0, 0.2, 0.4 },
        { 0.0, 10.0, 0.0, 0.9999999 },
        { 3.0, 12.0, 0.3, 0.9999999 },  // beyond the end (the owner's loop)
    };
    for (const auto& c : cases)
    {
        loop (c.s, c.e);
        const auto [s, e] = getLoop();
        EXPECT_NEAR (s, c.expectS, 1e-12);
        EXPECT_NEAR (e, c.expectE, 1e-12);
    }
    // setLoopNorm takes fractions directly: 0.25 is 2.5 s.
    view.setLoopNorm (0.25, 0.5, false);
    EXPECT_NEAR (getLoop().first, 0.25, 1e-12);
}

// A cursor move repaints the columns the line leaves and enters (nothing
// within a pixel; the whole view while the time label follows the cursor)
// and leaves no pixel stale.
TEST_F (WaveformFixture, CursorMovesRepaintOnlyWhatTheyChange)
{
    // mostAsked is the repaint area allowed in pixels. 2 * 3 * 40 is two strips three columns wide
    // over the 40-pixel height, for the column the line leaves and the one it enters. 1000 * 40 is
    // the whole view when the time label follows the cursor. The move from 2.5 to 2.504 is 0.4 px,
    // inside one column, so nothing may be repainted.
    struct Move { double to; bool label; int mostAsked; };
    const Move moves[] = { { 2.5, false, 2 * 3 * 40 }, { 2.504, false, 0 }, { 2.73, false, 2 * 3 * 40 },
                           { 9.999, false, 2 * 3 * 40 }, { 0.0, false, 2 * 3 * 40 }, { 3.0, true, 1000 * 40 },
                           { 3.5, true, 1000 * 40 } };
    for (const auto& m : moves)
    {
        view.showTimeAtCursor = m.label;
        int asked = -1;
        // pixelsLeftStale runs the move and returns how many pixels still differ from a fresh
        // paint. It writes the number of pixels repainted into asked.
        EXPECT_EQ (pixelsLeftStale (view, [&] { view.setCursorTime (m.to); }, asked), 0) << m.to;
        EXPECT_LE (asked, m.mostAsked) << m.to;
        EXPECT_DOUBLE_EQ (view.cursorTime, m.to);
    }
}

TEST (SoundEditorComponent, TimeFormat)
{
    struct Case
    {
        double t;
        const char* text;
    };
    // The format is seconds:hundredths as "ss:hh" below a minute. From a minute on it becomes
    // m:ss:hh, right-aligned in nine characters. For example, 75.5 s is 1 min, 15 s and 50
    // hundredths. 59.999 rounds to 60.00 and so becomes "  1:00:00". NaN falls back to "00:00".
    const Case cases[] = {
        { 75.5, "  1:15:50" },
        { 9.25, "09:25" },
        { 0.0, "00:00" },
        { 59.999, "  1:00:00" },  // rounded to the hundredth
        { 3.9, "03:90" },
        { 0.29, "00:29" },
        { 119.994, "  1:59:99" },
        { 600.0, " 10:00:00" },
        { std::nan (""), "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SoundEditorComponent::formatTime (c.t), juce::String (c.text)) << c.t;
}

// The same gestures run against an empty file and a file of text. For both, the normalised loop
// stays 0..0.9999999 and only the plain click sends a message, "Position 0". The double-click and
// the snapshot must run through without a non-finite value.
TEST_F (KitTest, ZeroLengthAndUnreadableFilesKeepEveryValueFinite)
{
    SoundFolder sounds;
    const auto empty = sounds.wav ("empty.wav", 0.0);
    const auto text = sounds.folder.getChildFile ("noise.wav");
    text.replaceWithText ("not a sound file");
    for (const auto& f : { empty, text })
    {
        LoadedThumbnail loaded (f);
        SoundEditorComponent view (&loaded.thumbnail);
        view.setSize (500, 40);
        view.normalised = true;
        ActionRecorder actions;
        view.addActionListener (&actions);

        press (view, 100, 10);
        drag (view, 200, 5);
        release (view, 200, 5);
        press (view, 100, 10, shift);
        drag (view, 300, 10, shift);
        release (view, 300, 10, shift);
        press (view, 40, 10);
        release (view, 40, 10);
        view.setDisplayNorm (0.2, 0.4);
        // mouseAt is called here without modifiers and delivered straight to the double-click
        // handler.
        view.mouseDoubleClick (mouseAt (view, 10, 10));
        view.createComponentSnapshot (view.getLocalBounds());

        double s = -1.0, e = -1.0;
        view.getLoop (&s, &e);
        EXPECT_EQ (s, 0.0) << f.getFileName();
        EXPECT_EQ (e, 0.9999999) << f.getFileName();
        EXPECT_EQ (actions.take(), (Log { "Position 0" })) << f.getFileName();
    }
}

TEST_F (WaveformFixture, ContextMenuFlipsTheTimeLabels)
{
    AnsweringMenus menus;
    ScopedPopupMenus scope (menus);
    // Answer 1 picks the first item, "Time at cursor", which turns showTimeAtCursor on.
    menus.answer = 1;
    press (view, 100, 10, right);
    EXPECT_EQ (menus.texts(), (std::vector<juce::String> { "Time at cursor", "Time at mouse" }));
    EXPECT_EQ (menus.itemHeight, 15);
    EXPECT_TRUE (view.showTimeAtCursor);
    menus.answer = 2;
    // A ctrl-left press opens the same menu. Answer 2 then flips "Time at mouse" off.
    press (view, 100, 10, leftWith (juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (view.showTimeAtMouse);
    // The untouched fixture loop covers the whole file, 0..10 s.
    EXPECT_EQ (getLoop(), std::make_pair (0.0, 10.0));  // the menu changes nothing else
}

TEST_F (KitTest, WaveformFollowsANewFileAndANewWindow)
{
    SoundFolder sounds;
    const auto silent = sounds.folder.getChildFile ("silent.wav");
    juce::WavAudioFormat wav;
    // The file is 8000 Hz stereo with 80000 frames, which is 10 s of 16-bit zeros, so the waveform
    // is a flat line.
    writeSoundFile (silent, wav, 8000.0, 2, 80000, 16, [] (int, juce::int64) { return 0.0f; });
    LoadedThumbnail quiet (silent);
    LoadedThumbnail loud (sounds.wav ("loud.wav", 10.0));

    // Bright pixels in the middle of the view (the loop band and dimming are dark).
    auto brightPixels = [] (SoundEditorComponent& v)
    {
        // The image is cleared to black, then the whole view is painted into it. Pixels brighter
        // than 0.6 are counted as waveform.
        juce::Image out (juce::Image::RGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (out);
        v.paintEntireComponent (g, false);
        int n = 0;
        for (int x = 0; x < out.getWidth(); ++x)
            for (int y = 0; y < out.getHeight(); ++y)
                n += out.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return n;
    };

    SoundEditorComponent view (&quiet.thumbnail);
    view.setSize (400, 40);
    // A flat line across 400 columns lights only a few hundred pixels, so under 450 means nothing
    // but the line was drawn.
    EXPECT_LT (brightPixels (view), 450);  // the line of silence
    view.setThumbnail (&loud.thumbnail);
    const int full = brightPixels (view);
    EXPECT_GT (full, 2000);
    view.setDisplayNorm (0.0, 0.01);  // a tenth of a second of a 3 Hz sine: nearly flat
    EXPECT_LT (brightPixels (view), full / 2);
    // Swapping back to the silent file while still zoomed must drop the loud picture.
    view.setThumbnail (&quiet.thumbnail);
    EXPECT_LT (brightPixels (view), 450);
}

// Clicks and drags as the window system delivers them. Zoomed to 1..2 s with
// the loop at 0.5..3.5 s (both edges out of view), a click seeks and leaves
// the loop alone: no change message, the owner's reader keeps its loop. A
// drag still moves the loop.
TEST_F (WaveformFixture, ARealClickInAZoomedViewSeeksAndKeepsTheLoop)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } changes;
    view.addChangeListener (&changes);
    // 1..2 s over 1000 px is 1000 px per second, so x 500 is 1.5 s. The loop 0.5..3.5 s reaches
    // past both sides.
    view.setDisplayNorm (0.1, 0.2);  // 1..2 s over 1000 px
    loop (0.5, 3.5);

    realinput::OnScreen window (view, 40, 60);
    // Real clicks need an X display with XTest. Without one the test is skipped rather than
    // failed.
    if (! window.ready())
        GTEST_SKIP() << "no X display with the XTest extension";

    window.click (500, 20);
    // Real events arrive through the message loop, so the test pumps messages until the position
    // message lands.
    ASSERT_TRUE (pumpUntil ([&] { return ! actions.messages.empty(); }));
    EXPECT_EQ (actions.take(), (Log { "Position 1.5" }));
    EXPECT_EQ (getLoop(), std::make_pair (0.5, 3.5));
    pumpMessages (50);  // a fixed time: no change message may follow
    EXPECT_EQ (changes.changes, 0) << "the loop reached the owner again";

    // Unzoomed, a click beside the loop leaves it alone too.
    view.setDisplayNorm (0.0, 1.0);
    loop (2.0, 4.0);
    pumpMessages (400);  // not a double-click
    // Unzoomed again at 100 px per second, x 750 is 7.5 s, right of the 2..4 s loop.
    window.click (750, 20);
    ASSERT_TRUE (pumpUntil ([&] { return ! actions.messages.empty(); }));
    EXPECT_EQ (actions.take(), (Log { "Position 7.5" }));
    EXPECT_EQ (getLoop(), std::make_pair (2.0, 4.0));
    EXPECT_EQ (changes.changes, 0);

    // A drag inside the loop moves it by what the pointer moved.
    pumpMessages (400);
    // 300 px lies inside the loop. The 50 px drag is 0.5 s, which moves 2..4 to 2.5..4.5. The
    // owner hears of it only through a change broadcast, so the test waits for one.
    window.drag ({ 300, 20 }, { 350, 20 });
    ASSERT_TRUE (pumpUntil ([&] { return changes.changes > 0; })) << "the moved loop did not reach the owner";
    const auto [s, e] = getLoop();
    EXPECT_NEAR (s, 2.5, 1e-9);
    EXPECT_NEAR (e, 4.5, 1e-9);
    EXPECT_GT (changes.changes, 0);
    EXPECT_EQ (actions.take(), Log {});
    view.removeChangeListener (&changes);
}

// The view of a cleared file shows no loop band: black throughout.
TEST_F (WaveformFixture, WithoutAFileTheViewIsBlack)
{
    loop (2.0, 4.0);
    // A null thumbnail clears the file while a loop is still set. Every pixel must then be pure
    // black, with no band drawn.
    view.setThumbnail (nullptr);
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.0f ? 1 : 0;
    EXPECT_EQ (lit, 0);
    // The cleared view is also saved as an image named "waveform-cleared".
    writeSnapshot (view, "waveform-cleared");
}
