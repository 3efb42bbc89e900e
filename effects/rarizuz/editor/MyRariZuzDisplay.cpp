/*
 * Keeps a sonogram of the engine's bin powers as a ring of colour-map indices and paints it under
 * the bars that the gestures object holds. buildBackground writes the newest frames into ring
 * columns, moves head on and marks both cached pictures stale. getSonogram unrolls the ring into
 * an ARGB picture, oldest column first, and updateStretched builds a component-sized RGB copy
 * through column and row maps read back from the renderer's own stretch. Mouse, wheel and key
 * events become gesture calls whose edits leave as action messages; a 50 ms timer runs only while
 * a wheel gesture is open, and printImage saves the sonogram as a numbered JPEG.
 */
#include "MyRariZuzDisplay.h"

#include "WidgetClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The ring starts as 1024 x 1024 black indices, so painting before the first buildBackground
// already has a picture of that size; the gestures callback forwards each edit to this component's
// action listeners.
MyRariZuzDisplay::MyRariZuzDisplay()
    : ring ((size_t) 1024 * 1024, 0),
      ringWidth (1024),
      ringHeight (1024),
      gestures ([this] (const juce::String& m) { sendActionMessage (m); })
{
    setName ("Selvo Display");
    setWantsKeyboardFocus (true);
    setOpaque (true);

    // The same byte stored in the ring indexes all three tables: Colour for getColour, ARGB pixels
    // for the sonogram and RGB pixels for the stretched copy.
    for (int i = 0; i < colourCount; ++i)
    {
        colourMap[(size_t) i] = colourMapEntry (i);
        colourPixels[(size_t) i] = colourMap[(size_t) i].getPixelARGB();
        colourPixelsRGB[(size_t) i].set (colourPixels[(size_t) i]);
    }

#if VOKT_OPENGL
    // The context's renderer is this component, whose renderOpenGL only clears to black.
    glContext.setRenderer (this);
    glContext.setMultisamplingEnabled (true);
    glContext.attachTo (*this);
#endif
}

MyRariZuzDisplay::~MyRariZuzDisplay()
{
    // Stopped here, before members such as gestures are destroyed; the Timer base itself is
    // destroyed only after them.
    stopTimer();
#if VOKT_OPENGL
    glContext.detach();
#endif
}

juce::Colour MyRariZuzDisplay::colourMapEntry (int i) noexcept
{
    // Out-of-range indices are clamped. Example: i = 100 gives t = 0.556 and red 137; i = 255
    // gives t = 75/76 and (248, 191, 0).
    i = juce::jlimit (0, colourCount - 1, i);
    if (i < 180)
    {
        const float t = (float) i / 180.0f;
        return juce::Colour ((juce::uint8) (int) (248.0f * t), 0, 0);
    }
    const float t = (float) (i - 180) / 76.0f;
    return juce::Colour ((juce::uint8) 248, (juce::uint8) (int) (194.0f * t), 0);
}

int MyRariZuzDisplay::levelIndex (float power) noexcept
{
    // An infinite or NaN power maps to black.
    if (! std::isfinite (power))
        return 0;
    float level = 0.0f;
    if (power != 0.0f)
        level = 1.0f - 10.0f * std::log10 (1.0f / std::abs (power)) / 96.0f;
    const float x = (level * 1.2500001f - 0.12500001f) * 256.0f;
    // Catches zero, negative x (below -86.4 dB, including power 0, where level 0 gives x = -32)
    // and NaN.
    if (! (x > 0.0f))
        return 0;  // NaN included
    return x >= 255.0f ? 255 : (int) x;
}

int MyRariZuzDisplay::rowBin (int i, int h) noexcept
{
    // Integer squaring avoids float rounding. Example: h = 1024, i = 512 gives 262144 / 1024 = bin
    // 256; i = 1023 gives bin 1022, so the low bins take most rows.
    if (h <= 0 || i <= 0)
        return 0;
    // trunc ((i / h)^2 x h), exactly.
    return (int) (((int64_t) i * (int64_t) i) / (int64_t) h);
}

//==============================================================================
void MyRariZuzDisplay::buildBackground (const MyBuffersArray<float>* line, int n)
{
    // A missing or empty line changes nothing and does not repaint.
    if (line == nullptr || line->getCount() == 0 || line->getLength() < 1)
        return;

    const uint64_t count = line->getCount();
    const uint64_t half = line->getLength();
    // Sizes beyond int are refused, since columns, rows and pixel indices are ints.
    if (count > (uint64_t) std::numeric_limits<int>::max() || half > (uint64_t) std::numeric_limits<int>::max())
        return;

    const int W = (int) count, H = (int) half;
    // The rowBins size test also catches the first call, when the default 1024 x 1024 ring exists
    // but no row map does yet.
    if (ringWidth != W || ringHeight != H || (int) rowBins.size() != H)
    {
        // A geometry change blackens the whole picture and restarts head at 0.
        ring.assign ((size_t) W * (size_t) H, 0);  // index 0 is black
        ringWidth = W;
        ringHeight = H;
        head = 0;
        rowBins.resize ((size_t) H);
        for (int i = 0; i < H; ++i)
            rowBins[(size_t) i] = rowBin (i, H);
        sonogramStale = stretchedStale = true;
    }

    // At most W frames are drawn, so each column is rewritten at most once per call.
    n = std::min (n, W);
    if (n > 0)
    {
        // writeIndex is the slot the writer fills next; the newest frame is the slot before it.
        // Example: count 4, writeIndex 1 gives k = 0 in slot 0 and k = 1 in slot 3.
        const uint64_t writeIndex = line->getWriteIndex() % count;
        // The power of a bin relative to that of a full-scale sine of N = 2 half.
        const float scale = 2.0f / ((float) (2 * half) * 60.0f);

        for (int k = 0; k < n; ++k)
        {
            const uint64_t slot = (writeIndex + count - 1 - (uint64_t) k % count) % count;
            // Frame k (0 the newest) becomes the picture's column W - 1 - k.
            const int column = (head + n - 1 - k) % W;
            for (int i = 0; i < H; ++i)
            {
                const uint64_t b = (uint64_t) rowBins[(size_t) i];
                const float power = line->loadRelaxed (slot, b) * scale;
                // Bins are counted from the bottom and image rows from the top, hence the flip.
                ring[(size_t) (H - 1 - i) * (size_t) W + (size_t) column] = (uint8_t) levelIndex (power);
            }
        }
        head = (head + n) % W;
        sonogramStale = stretchedStale = true;
    }

    // Repaints even when n is 0 or less, so a geometry change still shows.
    repaint();
}

const juce::Image& MyRariZuzDisplay::getSonogram() const
{
    const int W = ringWidth, H = ringHeight;
    // The cache is const-callable through mutable members and is rebuilt only after
    // buildBackground or a size change.
    if (sonogram.getWidth() != W || sonogram.getHeight() != H)
    {
        sonogram = juce::Image (juce::Image::ARGB, W, H, false);
        sonogramStale = true;
    }
    if (sonogramStale)
    {
        const juce::Image::BitmapData to (sonogram, juce::Image::BitmapData::writeOnly);
        // Pixels are written as whole PixelARGB values, which assumes a 4-byte stride.
        jassert (to.pixelStride == (int) sizeof (juce::PixelARGB));
        for (int y = 0; y < H; ++y)
        {
            const auto* row = ring.data() + (size_t) y * (size_t) W;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
            // Starting at head puts the oldest column at the left and the newest at the right.
            for (int x = head; x < W; ++x)
                *pixel++ = colourPixels[row[x]];
            for (int x = 0; x < head; ++x)
                *pixel++ = colourPixels[row[x]];
        }
        sonogramStale = false;
    }
    return sonogram;
}

void MyRariZuzDisplay::updateStretchMaps (int w, int h)
{
    const juce::Point<int> source (ringWidth, ringHeight), target (w, h);
    // The maps depend only on the ring size and the target size, so they are rebuilt only when
    // either changes.
    if (source == mapSource && target == mapTarget)
        return;

    // A picture of the ring's size whose every pixel holds its own column
    // (then its own row) in its colour, stretched as paint stretches the
    // picture; a row (a column) of the result is read back. Each channel
    // carries 5 bits in the middle of an 8-step, so that the edge pixels the
    // renderer covers only partly still decode; wider numbers take more
    // passes.
    juce::Image probe (juce::Image::ARGB, source.x, source.y, false);
    auto readBack = [&] (bool rows, std::vector<int32_t>& map) {
        const int size = rows ? h : w, limit = rows ? source.y : source.x;
        map.assign ((size_t) size, 0);
        // Two pixels across: a strip one pixel thin is all partly covered
        // and drawn pixel by pixel, not as the runs a whole picture is.
        juce::Image strip (juce::Image::ARGB, rows ? 2 : w, rows ? h : 2, true);
        // Each pass carries 15 bits. A limit of 1024 takes one pass, since 1023 >> 15 is 0; a
        // limit of 65536 takes two, since 65535 >> 15 is 1.
        for (int shift = 0; shift == 0 || ((limit - 1) >> shift) != 0; shift += 15)
        {
            {
                const juce::Image::BitmapData bits (probe, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < source.y; ++y)
                    for (int x = 0; x < source.x; ++x)
                    {
                        const auto code = (uint32_t) ((rows ? y : x) >> shift);
                        // Bits 3..7 hold 5 bits of the code and the low bits hold 4. Example: code
                        // 100 gives blue 36, green 28, red 4, which decode by >> 3 to 4, 3, 0,
                        // that is 3 x 32 + 4 = 100.
                        auto part = [code] (int at) { return (juce::uint8) ((((code >> at) & 31u) << 3) | 4u); };
                        reinterpret_cast<juce::PixelARGB*> (bits.getPixelPointer (x, y))->setARGB (255, part (10), part (5), part (0));
                    }
            }
            // Cleared each pass so bits from the previous pass do not remain in the strip.
            strip.clear (strip.getBounds());
            {
                juce::Graphics g (strip);
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                // The full w x h stretch is clipped to the strip, so only the first column (or
                // rows) of the result are kept.
                g.drawImageWithin (probe, 0, 0, w, h, juce::RectanglePlacement::stretchToFit, false);
            }
            for (int i = 0; i < size; ++i)
            {
                // Row 1 is read when the strip has it; column 0 serves the row map.
                const auto c = strip.getPixelAt (rows ? 0 : i, rows ? i : std::min (1, h - 1));
                const auto code = ((uint32_t) (c.getRed() >> 3) << 10) | ((uint32_t) (c.getGreen() >> 3) << 5) | (uint32_t) (c.getBlue() >> 3);
                // OR merges this pass's bits with those of earlier passes.
                map[(size_t) i] |= (int32_t) (code << shift);
            }
        }
        for (auto& m : map)
            m = juce::jlimit (0, limit - 1, m);
    };
    readBack (false, columnMap);
    readBack (true, rowMap);
    mapSource = source;
    mapTarget = target;
    stretchedStale = true;
}

void MyRariZuzDisplay::updateStretched()
{
    const int w = getWidth(), h = getHeight();
    updateStretchMaps (w, h);
    if (stretched.getWidth() != w || stretched.getHeight() != h)
    {
        stretched = juce::Image (juce::Image::RGB, w, h, false);
        stretchedStale = true;
    }
    if (! stretchedStale)
        return;

    const int W = ringWidth;
    ringColumns.resize ((size_t) w);
    for (int x = 0; x < w; ++x)
    {
        // Turns a picture column into a ring column. Example: W = 8, head = 6, map value 3 gives
        // 9, stored as 1.
        const int c = head + columnMap[(size_t) x];
        ringColumns[(size_t) x] = c >= W ? c - W : c;
    }
    const juce::Image::BitmapData to (stretched, juce::Image::BitmapData::writeOnly);
    jassert (to.pixelStride == (int) sizeof (juce::PixelRGB));
    for (int y = 0; y < h; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelRGB*> (to.getLinePointer (y));
        // A row stretched from the same source row as the one above is a copy of it.
        if (y > 0 && rowMap[(size_t) y] == rowMap[(size_t) y - 1])
        {
            std::memcpy (pixel, to.getLinePointer (y - 1), (size_t) w * sizeof (juce::PixelRGB));
            continue;
        }
        const auto* source = ring.data() + (size_t) rowMap[(size_t) y] * (size_t) W;
        for (int x = 0; x < w; ++x)
            pixel[x] = colourPixelsRGB[source[ringColumns[(size_t) x]]];
    }
    stretchedStale = false;
}

//==============================================================================
juce::File MyRariZuzDisplay::getSnapshotFolder() const
{
    // A default-constructed File means no folder was set.
    return snapshotFolder != juce::File() ? snapshotFolder
                                          : juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

juce::File MyRariZuzDisplay::printImage()
{
    const auto folder = getSnapshotFolder();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return {};

    juce::File file;
    // The first free name wins. If every number is taken, the file still exists and nothing is
    // written.
    for (int n = 0; n < std::numeric_limits<int>::max(); ++n)
    {
        file = folder.getChildFile ("RariZuz_" + juce::String (n) + ".jpg");
        if (! file.exists())
            break;
    }
    if (file.exists())
        return {};

    // A copy, so rescaling never touches the cached sonogram.
    auto image = getSonogram().createCopy();
    // The JPEG format holds no side over 65500 pixels (a picture of the
    // largest frame size is 65536 rows high): such a picture is scaled down.
    if (image.getWidth() > maxSnapshotSide || image.getHeight() > maxSnapshotSide)
        image = image.rescaled (std::min (image.getWidth(), maxSnapshotSide),
                                std::min (image.getHeight(), maxSnapshotSide),
                                juce::Graphics::lowResamplingQuality);

    bool ok = false;
    {
        // The stream closes at the end of this block, before a failed file is deleted.
        juce::FileOutputStream out (file, 32768);
        if (! out.openedOk())
            return {};
        juce::JPEGImageFormat jpeg;
        ok = jpeg.writeImageToStream (image, out);
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }
    if (! ok)
    {
        // Removes whatever part of the image was written before the failure.
        file.deleteFile();
        return {};
    }
    return file;
}

//==============================================================================
void MyRariZuzDisplay::setBounds (int x, int y, int w, int h)
{
    juce::Component::setBounds (x, y, w, h);
    // The bars get the new size at once, before JUCE calls resized.
    gestures.setSize (w, h);
}

void MyRariZuzDisplay::resized()
{
    gestures.setSize (getWidth(), getHeight());
}

void MyRariZuzDisplay::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // At one pixel per unit the stretched copy is the picture as the
    // renderer would stretch it; a scaled context stretches the picture.
    if (getWidth() > 0 && getHeight() > 0 && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
    {
        updateStretched();
        g.drawImageAt (stretched, 0, 0);
    }
    else
    {
        g.drawImageWithin (getSonogram(), 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::stretchToFit, false);
    }
    // The bars are painted last, over the picture.
    for (const auto& bar : gestures.getBars())
        bar.paint (g);
}

// Ignores its arguments; the sonogram comes only from buildBackground.
void MyRariZuzDisplay::SetSpectrum (float*, long) {}

//==============================================================================
void MyRariZuzDisplay::setCenter (int i, float x, float y)
{
    gestures.setCenter (i, x, y);
}

void MyRariZuzDisplay::setLength (int i, float v)
{
    gestures.setLength (i, v);
}

void MyRariZuzDisplay::setAngle (int i, float a)
{
    gestures.setAngle (i, a);
}

void MyRariZuzDisplay::setSelected (int i, bool on)
{
    gestures.setSelected (i, on);
}

//==============================================================================
BarPointer MyRariZuzDisplay::pointerOf (const juce::MouseEvent& e) const
{
    BarPointer p;
    // The source index separates simultaneous touches.
    p.index = e.source.getIndex();
    p.touch = e.source.isTouch();
    p.x = e.position.x;
    p.y = e.position.y;
    p.command = e.mods.isCommandDown();
    p.alt = e.mods.isAltDown();
    p.shift = e.mods.isShiftDown();
    return p;
}

void MyRariZuzDisplay::mouseEnter (const juce::MouseEvent&) {}
void MyRariZuzDisplay::mouseExit (const juce::MouseEvent&) {}

void MyRariZuzDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Repaints only when the gesture logic reports a change, as do the other pointer handlers.
    if (gestures.pointerDown (pointerOf (e)))
        repaint();
}

void MyRariZuzDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (gestures.pointerDrag (pointerOf (e)))
        repaint();
}

void MyRariZuzDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (gestures.pointerUp (pointerOf (e)))
        repaint();
}

void MyRariZuzDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel moves carry a timestamp so that tick can later close the gesture; the timer is
    // restarted on every move.
    gestures.wheel (wheel.deltaX, wheel.deltaY, wheel.isReversed, e.mods.isCommandDown(), WidgetMilliseconds());
    repaint();
    startTimer (50);
}

void MyRariZuzDisplay::timerCallback()
{
    gestures.tick (WidgetMilliseconds());
    // The timer only closes wheel gestures: none open, it rests until the next wheel move.
    if (! gestures.isWheelActive())
        stopTimer();
}

bool MyRariZuzDisplay::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Delete and Backspace are claimed only when a bar used them; otherwise false lets the key
    // reach other handlers.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (gestures.deleteKey())
        {
            repaint();
            return true;
        }
        return false;
    }
    // Command-Z that the gestures do not use falls through to false.
    if ((code == 'Z' || code == 'z') && key.getModifiers().isCommandDown())
    {
        if (gestures.undoKey())
        {
            repaint();
            return true;
        }
    }
    return false;
}

//==============================================================================
void MyRariZuzDisplay::renderOpenGL()
{
    // Clears only while a context is active; nothing else is drawn with OpenGL.
    if (juce::OpenGLHelpers::isContextActive())
        juce::OpenGLHelpers::clear (juce::Colours::black);
}

void MyRariZuzDisplay::newOpenGLContextCreated() {}
void MyRariZuzDisplay::openGLContextClosing() {}
