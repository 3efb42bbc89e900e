/*
 * Draws an AudioThumbnail it does not own, with a loop band and a red play cursor, and turns mouse
 * gestures into loop edits and seeks. Times in seconds (the display window, the loop, the cursor)
 * sit beside the loop's pixel edges. pixelsPerSecond links the two through timeToX and xToTime, so
 * updateScale must follow any change of width or window, and edgesFromLoop any change of loop
 * times. dragMode drives the mouse handlers: 0 idle, 1 pressed, 3 and 4 on an edge, 5 moving the
 * loop, 7 new shift-loop. Loop edits broadcast change messages, and a press released without
 * moving sends the action "Position <seconds>".
 */
#include "SoundEditorComponent.h"

#include "KitArtwork.h"
#include "MyArialFont.h"
#include "PopupMenus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Upper bound for normalised loop positions handed out by getLoop, kept just below 1.0.
constexpr double normalisedEnd = 0.9999999;

juce::MouseCursor draggingHand() { return juce::MouseCursor (GetDraggingHandImage(), 8, 8); }

bool finite (double a, double b) { return std::isfinite (a) && std::isfinite (b); }
} // namespace

// The initial size stands until the parent lays the view out. Without a thumbnail, the empty
// display window gives pixelsPerSecond 0.
SoundEditorComponent::SoundEditorComponent (juce::AudioThumbnail* t)
{
    setSize (20000, 150);
    loopEndX = getWidth();
    if (t != nullptr)
        setThumbnail (t);
    else
        updateScale();
}

// The thumbnail is not owned: its owner must detach it with setThumbnail(nullptr) before
// destroying it.
SoundEditorComponent::~SoundEditorComponent()
{
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
}

// For example, 800 px over a 0–20 s window gives 40 px/s. An empty or non-finite window gives 0,
// and xToTime then maps every x to displayStart.
void SoundEditorComponent::updateScale()
{
    const double span = displayEnd - displayStart;
    pixelsPerSecond = (span > 0.0 && std::isfinite (span)) ? (double) getWidth() / span : 0.0;
}

int SoundEditorComponent::timeToX (double t) const
{
    // A pixel's own time maps back to that pixel: the product may land a hair
    // below the whole number, which plain truncation would drop a pixel for.
    double x = (t - displayStart) * pixelsPerSecond;
    if (! std::isfinite (x))
        return 0;
    x += x >= 0.0 ? 1.0e-6 : -1.0e-6;
    // Clamped to ±1e9 so the cast to int cannot overflow.
    return (int) juce::jlimit (-1.0e9, 1.0e9, x);
}

double SoundEditorComponent::xToTime (double x) const
{
    return pixelsPerSecond > 0.0 ? displayStart + x / pixelsPerSecond : displayStart;
}

// With clamp set, the edges are kept on visible pixels 0..width−1, as needed after zooms and
// resizes. Without it, they may lie off screen.
void SoundEditorComponent::edgesFromLoop (bool clamp)
{
    loopStartX = timeToX (loopStart);
    loopEndX = timeToX (loopEnd);
    if (clamp)
    {
        const double last = (double) std::max (0, getWidth() - 1);
        loopStartX = juce::jlimit (0.0, last, loopStartX);
        loopEndX = juce::jlimit (0.0, last, loopEndX);
    }
}

// A new thumbnail resets the window and the loop to the whole file and invalidates the cached
// waveform layer. A non-finite or non-positive length counts as 0.
void SoundEditorComponent::setThumbnail (juce::AudioThumbnail* t)
{
    if (thumbnail != nullptr && thumbnail != t)
        thumbnail->removeChangeListener (this);
    thumbnail = t;
    waveLayerValid = false;
    if (t != nullptr)
    {
        t->addChangeListener (this);
        const double length = t->getTotalLength();
        fileLength = (std::isfinite (length) && length > 0.0) ? length : 0.0;
        displayStart = 0.0;
        displayEnd = fileLength;
        loopStart = 0.0;
        loopEnd = fileLength;
        updateScale();
        edgesFromLoop (false);
    }
    repaint();
}

// Fractions of the file: 0.25..0.5 of a 40 s file shows 10 s to 20 s.
void SoundEditorComponent::setDisplayNorm (double start, double end)
{
    if (! finite (start, end))
        return;
    displayStart = start * fileLength;
    displayEnd = end * fileLength;
    updateScale();
    edgesFromLoop (true);
    repaint();
}

void SoundEditorComponent::setLoop (double start, double end, bool notify)
{
    // Ignored while any mouse gesture is active, so the owner's echoed loop cannot fight the
    // pointer.
    if (dragMode != 0 || ! finite (start, end))
        return;
    loopStart = start;
    loopEnd = end;
    updateScale();
    edgesFromLoop (false);
    if (notify)
        sendChangeMessage();
    repaint();
}

void SoundEditorComponent::setLoopNorm (double start, double end, bool notify)
{
    setLoop (start * fileLength, end * fileLength, notify);
}

// In normalised mode the loop is given as fractions of the file, with the end kept below 1: a
// 10–40 s loop in a 40 s file gives 0.25 and normalisedEnd. Null pointers are skipped.
void SoundEditorComponent::getLoop (double* start, double* end) const
{
    double s = loopStart, e = loopEnd;
    if (normalised)
    {
        // The plug-in's reader takes these as positions within the file.
        s = fileLength > 0.0 ? loopStart / fileLength : 0.0;
        e = fileLength > 0.0 ? loopEnd / fileLength : 1.0;
        s = juce::jlimit (0.0, normalisedEnd, s);
        e = e >= 1.0 ? normalisedEnd : std::max (0.0, e);
    }
    if (start != nullptr)
        *start = s;
    if (end != nullptr)
        *end = e;
}

// Non-finite, huge or negative times read as zero. For example, 65.5 s is 6550 hundredths, giving
// m = 1, s = 5, c = 50 and the text "  1:05:50".
juce::String SoundEditorComponent::formatTime (double t)
{
    if (! std::isfinite (t) || std::abs (t) > 1.0e9)
        t = 0.0;
    // Rounded to the hundredth: 3.9 s reads 03:90, not 03:89.
    const long long hundredths = std::llround (std::max (0.0, t) * 100.0);
    const int m = (int) (hundredths / 6000);
    const int s = (int) (hundredths / 100 % 60);
    const int c = (int) (hundredths % 100);
    char text[48];
    if (m != 0)
        std::snprintf (text, sizeof (text), "%3d:%02d:%02d", m, s, c);
    else
        std::snprintf (text, sizeof (text), "%02d:%02d", s, c);
    return text;
}

void SoundEditorComponent::setCursorTime (double t)
{
    if (t == cursorTime || ! std::isfinite (t))
        return;
    // Only the old and new cursor columns are repainted, unless the time label follows the cursor,
    // which needs a full repaint.
    const int before = timeToX (cursorTime);
    cursorTime = t;
    const int after = timeToX (t);
    if (showTimeAtCursor)
        repaint();
    else if (after != before)
    {
        // A column either side: the line's pixel under a scaled display.
        repaint (before - 1, 0, 3, getHeight());
        repaint (after - 1, 0, 3, getHeight());
    }
}

void SoundEditorComponent::resized()
{
    updateScale();
    edgesFromLoop (true);
}

void SoundEditorComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == thumbnail)
    {
        waveLayerValid = false;
        repaint();
    }
}

// First shifts the loop back inside the display window, keeping its length, then caps it at the
// file end. It then enforces a width of at least 2 px: at the left edge the end moves to x 2, at
// the right edge the start moves to width−2, and otherwise both edges sit 1 px either side of the
// truncated midpoint (edges 100 and 101 become 99 and 101).
void SoundEditorComponent::validateLoop()
{
    const double ds = displayStart, de = displayEnd;
    if (loopStart < ds)
    {
        loopEnd = ds + (loopEnd - loopStart);
        loopStart = ds;
    }
    if (loopEnd > de)
    {
        loopStart = de - (loopEnd - loopStart);
        loopEnd = de;
        if (loopStart < 0.0)
            loopStart = 0.0;
    }
    else if (loopStart < 0.0)
    {
        loopStart = 0.0;
    }
    if (loopEnd > fileLength)
        loopEnd = fileLength;

    edgesFromLoop (false);
    if (loopEndX - loopStartX > 2.0)
        return;

    const double w = (double) getWidth();
    if (loopStartX == 0.0 && loopEndX <= 1.0)
    {
        loopEndX = 2.0;
        loopEnd = xToTime (loopEndX);
    }
    else if (loopEndX == w && loopStartX > w - 2.0)
    {
        loopStartX = w - 2.0;
        loopStart = xToTime (loopStartX);
    }
    else
    {
        const double v = std::trunc ((loopStartX + loopEndX) / 2.0);
        loopStartX = v - 1.0;
        loopEndX = v + 1.0;
        loopStart = xToTime (loopStartX);
        loopEnd = xToTime (loopEndX);
    }
}

// The label box is the text width plus 4 px. Within 42 px of the right edge it flips to the left
// of the point. The cursor label sits along the bottom edge.
void SoundEditorComponent::drawTimeLabel (juce::Graphics& g, double t, juce::Point<int> at, bool atCursor)
{
    const auto font = getArialFont (12.0f, true);
    const auto text = formatTime (t);
    const int w = getWidth(), h = getHeight();
    const int fh = (int) font.getHeight();
    const int tw = font.getStringWidth (text);
    g.setFont (font);

    int rx, ry, textX, textY;
    if (atCursor)
    {
        rx = at.x < w - 42 ? at.x : at.x - 42;
        ry = h - fh + 1;
        textX = rx + 2;
        textY = h - 2;
    }
    else
    {
        const bool nearEnd = at.x >= w - 42;
        rx = nearEnd ? at.x - 44 : at.x - 2;
        ry = at.y - fh + 1;
        textX = nearEnd ? at.x - 42 : at.x;
        textY = at.y;
    }
    g.setColour (juce::Colours::darkgrey);
    g.fillRoundedRectangle ((float) rx, (float) ry, (float) (tw + 4), (float) (fh + 2), 4.0f);
    g.setColour (juce::Colours::white);
    g.drawSingleLineText (text, textX, textY, juce::Justification::left);
}

// Paint order: black background, loop band, cached waveform, dimming outside the loop, cursor
// line, then the optional time labels.
void SoundEditorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float last = (float) std::max (0, w - 1);
    g.fillAll (juce::Colours::black);
    // Without a file there is no loop to show: the view stays black.
    if (thumbnail == nullptr)
        return;

    const float bandStart = juce::jlimit (0.0f, last, (float) loopStartX);
    const float bandEnd = juce::jlimit (0.0f, last, (float) loopEndX);
    g.setColour (juce::Colours::darkgrey.darker (0.5f));
    g.fillRect (juce::Rectangle<float> (bandStart, 0.0f, std::max (0.0f, bandEnd - bandStart), (float) h));

    const int channels = thumbnail->getNumChannels();
    if (channels > 0 && displayEnd > displayStart && w > 0 && h > 0)
    {
        // The waveform is drawn into a layer of its own, redrawn only when the
        // file's data, the display window or the size changed: cursor moves
        // and loop edits then cost a blit.
        if (! waveLayerValid || waveLayer.getWidth() != w || waveLayer.getHeight() != h
            || waveLayerStart != displayStart || waveLayerEnd != displayEnd)
        {
            waveLayer = juce::Image (juce::Image::ARGB, w, h, true);
            juce::Graphics lg (waveLayer);
            // Each channel is drawn at alpha 1/√channels (about 0.71 for stereo), so overlapping
            // channels do not saturate to solid white.
            lg.setColour (juce::Colours::white.withAlpha (1.0f / std::sqrt ((float) channels)));
            for (int c = 0; c < channels; ++c)
                thumbnail->drawChannel (lg, getLocalBounds(), displayStart, displayEnd, c, 1.0f);
            waveLayerStart = displayStart;
            waveLayerEnd = displayEnd;
            waveLayerValid = true;
        }
        g.drawImageAt (waveLayer, 0, 0);
    }

    g.setColour (juce::Colours::darkgrey.darker (0.8f).withAlpha (0.5f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) juce::jlimit (0.0, (double) w, loopStartX), (float) h));
    const float dimFrom = (float) juce::jlimit (0.0, (double) w, loopEndX);
    g.fillRect (juce::Rectangle<float> (dimFrom, 0.0f, (float) w - dimFrom, (float) h));

    const int cursorX = timeToX (cursorTime);
    g.setColour (juce::Colours::red);
    g.drawVerticalLine (cursorX, 0.0f, (float) h);

    if (showTimeAtCursor)
        drawTimeLabel (g, cursorTime, { cursorX, h }, true);
    if (showTimeAtMouse && mouseInside)
        drawTimeLabel (g, xToTime (mousePos.x), mousePos, false);
}

void SoundEditorComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseInside = true;
    repaint();
}

void SoundEditorComponent::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    repaint();
}

// Hovering within 5 px of an edge arms dragMode 3 (start) or 4 (end) for the next press. The start
// edge is tested first, so it wins when the two edges are close.
void SoundEditorComponent::mouseMove (const juce::MouseEvent& e)
{
    mousePos = e.getPosition();
    if (thumbnail == nullptr)
        return;

    const double x = (double) e.getPosition().x;
    if (dragMode == 5)
    {
        setMouseCursor (draggingHand());
    }
    else if (std::abs (x - loopStartX) <= 5.0)
    {
        dragMode = 3;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else if (std::abs (x - loopEndX) <= 5.0)
    {
        dragMode = 4;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else
    {
        dragMode = 0;
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    if (showTimeAtMouse)
        repaint();
}

void SoundEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    clickX = juce::jlimit (0, std::max (0, getWidth() - 1), e.getPosition().x);
    lastY = e.getPosition().y;
    mousePos = e.getPosition();

    // Ctrl-click or a right click opens the display menu; the chosen item toggles its time label.
    if (e.mods.isCtrlDown() || e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Time at cursor", true, showTimeAtCursor);
        menu.addItem (2, "Time at mouse", true, showTimeAtMouse);
        ShowKitMenu (*this, menu, 1, 15, [this] (int chosen)
        {
            if (chosen == 1)
                showTimeAtCursor = ! showTimeAtCursor;
            else if (chosen == 2)
                showTimeAtMouse = ! showTimeAtMouse;
            repaint();
        });
        return;
    }

    if (thumbnail == nullptr)
        return;

    const double x = (double) clickX;
    // Shift starts a new 2 px loop at the press, and dragMode 7 then drags its end.
    if (e.mods.isShiftDown())
    {
        loopStartX = x;
        loopEndX = x + 2.0;
        loopStart = xToTime (loopStartX);
        loopEnd = xToTime (loopEndX);
        dragMode = 7;
    }
    else if (dragMode == 3)
    {
        loopStartX = std::min (x, loopEndX - 2.0);
        loopStart = xToTime (loopStartX);
    }
    else if (dragMode == 4)
    {
        loopEndX = std::max (x, loopStartX + 2.0);
        loopEnd = xToTime (loopEndX);
    }
    else
    {
        // A press beside or inside the loop may become a click (a seek,
        // which leaves the loop alone) or a move of the loop: the loop is
        // taken up only when the pointer moves (startLoopMove).
        dragMode = 1;
        return;
    }

    // Distance from the press to the loop midpoint, truncated, so a later move keeps the loop at
    // the same offset under the pointer.
    grabOffset = (int32_t) std::trunc ((loopStartX + loopEndX) / 2.0 - x);
    validateLoop();
    sendChangeMessage();
    repaint();
}

void SoundEditorComponent::startLoopMove (double x)
{
    // A press left of the loop takes the loop from the file start, one right
    // of it to the file end, so that the loop lies under the pointer.
    if (x < loopStartX)
    {
        loopStart = 0.0;
        loopStartX = timeToX (loopStart);
    }
    else if (x > loopEndX)
    {
        loopEnd = fileLength;
        loopEndX = timeToX (loopEnd);
    }
    grabOffset = (int32_t) std::trunc ((loopStartX + loopEndX) / 2.0 - x);
    validateLoop();
}

// A press that has not left its pixel does nothing. The first real movement from state 1 takes up
// the loop and becomes a move (5).
void SoundEditorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (thumbnail == nullptr)
        return;

    const int x = juce::jlimit (0, std::max (0, getWidth() - 1), e.getPosition().x);
    if (dragMode == 1 && x == clickX)
        return;
    if (dragMode == 1)
        startLoopMove ((double) clickX);
    mousePos = e.getPosition();
    clickX = x;

    if (dragMode == 1)
    {
        dragMode = 5;
        setMouseCursor (draggingHand());
    }

    if (dragMode == 3)
    {
        loopStartX = std::min ((double) clickX, loopEndX - 2.0);
        loopStart = xToTime (loopStartX);
    }
    else if (dragMode == 4 || dragMode == 7)
    {
        loopEndX = std::max ((double) clickX, loopStartX + 2.0);
        loopEnd = xToTime (loopEndX);
    }
    else if (dragMode == 5)
    {
        int length = (int) std::trunc (loopEndX - loopStartX);
        if (! e.mods.isShiftDown())
        {
            // While moving, vertical motion resizes the loop: 10 px upward widens it by 10 px, and
            // shrinking stops at 2 px. Shift keeps the length.
            const int dy = lastY - e.getPosition().y;
            if (length > 2 || dy > 0)
                length += dy;
        }
        // The midpoint follows the pointer plus grabOffset: clickX 300, grabOffset −20 and length
        // 100 give edges 230 and 330.
        loopStartX = (double) (clickX + grabOffset - length / 2);
        loopEndX = loopStartX + (double) length;
        loopStart = xToTime (loopStartX);
        loopEnd = xToTime (loopEndX);
        validateLoop();
    }

    lastY = e.getPosition().y;
    sendChangeMessage();
    repaint();
}

void SoundEditorComponent::mouseUp (const juce::MouseEvent& e)
{
    if (thumbnail == nullptr)
        return;

    // A press released without moving is a seek: the cursor goes to the release pixel's time and
    // "Position" is sent.
    if (dragMode == 1)
    {
        clickX = juce::jlimit (0, std::max (0, getWidth() - 1), e.getPosition().x);
        cursorTime = xToTime (clickX);
        sendActionMessage ("Position " + juce::String (cursorTime));
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    dragMode = 0;
}

// A double-click restores the loop to the whole file and broadcasts the change.
void SoundEditorComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (thumbnail == nullptr)
        return;

    loopStart = 0.0;
    loopEnd = fileLength;
    edgesFromLoop (false);
    repaint();
    sendChangeMessage();
}
