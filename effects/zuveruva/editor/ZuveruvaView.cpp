/*
 * Draws the pad's spectrum display: one bar per group of bins, shaded by deviation, under a
 * crosshair with frequency and amplitude labels. `setSpectrum` and `setDeviation` turn bins into
 * target bar tops and opacities. Each paint moves the shown values one step toward those targets,
 * draws the bars over the background into a square offscreen image, and scales that image to the
 * view. `setBounds` sets `resizing` and restarts a timer, and `setSpectrum` holds its repaints
 * until the timer clears the flag. `printImage` renders the bars again and writes them as a
 * numbered JPEG.
 */
#include "ZuveruvaView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZuveruvaView::ZuveruvaView()
    : PadSlider ("ZuveruvaView"),
      spectrumTarget (new float[imageSize]),
      deviationTarget (new float[imageSize]),
      barsImage (juce::Image::RGB, imageSize, imageSize, true),
      backgroundImage (juce::Image::RGB, imageSize, imageSize, true),
      deviationShown (new float[imageSize]),
      spectrumShown (new float[imageSize])
{
    setName ("ZuveruvaView");
    // A bar top at `imageSize` is a bar of zero height, so every bar starts empty and fully faint.
    std::fill_n (spectrumTarget.get(), imageSize, (float) imageSize);
    std::fill_n (spectrumShown.get(), imageSize, (float) imageSize);
    std::fill_n (deviationTarget.get(), imageSize, 0.0f);
    std::fill_n (deviationShown.get(), imageSize, 0.0f);
    barsGraphics = std::make_unique<juce::Graphics> (barsImage);
    barsGraphics->fillAll (juce::Colours::black);
    backgroundGraphics = std::make_unique<juce::Graphics> (backgroundImage);
    // Opaque from the start: each paint redraws the bars over it, so bars
    // of earlier paints never show through a missing picture.
    backgroundGraphics->fillAll (juce::Colours::black);
    setWantsKeyboardFocus (false);

    snapshotFolder = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        folder.createDirectory();
        return folder;
    };
}

ZuveruvaView::~ZuveruvaView()
{
    // The timer stops first so no callback runs during teardown. The graphics contexts go before
    // the images they draw into.
    stopTimer();
    barsGraphics.reset();
    backgroundGraphics.reset();
}

void ZuveruvaView::setBackground (const juce::Image& picture)
{
    // The background is cleared to black before the picture is drawn, so an invalid picture leaves
    // plain black. A valid one is copied and stretched to the whole square.
    backgroundGraphics->fillAll (juce::Colours::black);
    if (picture.isValid())
        backgroundGraphics->drawImage (picture.createCopy(), juce::Rectangle<float> (0.0f, 0.0f, (float) imageSize, (float) imageSize),
                                       juce::RectanglePlacement::stretchToFit);
}

// Gives bar `i` of `c` its half-open bin range `[lo, hi)` out of `n` bins. For example, n = 8 and
// c = 4 give bar 1 the bins 2 to 4. The two branches round in different orders. The clamps keep
// `lo` a valid bin and `hi` between `lo` and `n`, and `lo == hi` means the bar reads the single
// bin `lo`.
void ZuveruvaView::barRange (long n, int c, int i, bool singleFirst, long& lo, long& hi) noexcept
{
    if (singleFirst)
    {
        lo = (long) ((float) (n * i) / (float) c);
        hi = (long) ((float) (n * (i + 1)) / (float) c);
    }
    else
    {
        lo = (long) ((float) n * (float) i / (float) c);
        hi = (long) ((float) n * (float) (i + 1) / (float) c);
    }
    lo = std::clamp (lo, 0L, n - 1);
    hi = std::clamp (hi, lo, n);
}

void ZuveruvaView::setSpectrum (const float* values, long n)
{
    const long c = std::min<long> (n, displaySize);
    // When n is zero or negative there are no bars, and paint draws none.
    barCount = (int) std::max<long> (c, 0);
    if (c >= 1 && values != nullptr)
    {
        // The level of a bin is h·v², scaled by the bin count. Non-finite results count as 0.
        const float h = 1.0f / ((float) n * 20.0f);
        for (int i = 0; i < (int) c; ++i)
        {
            long lo, hi;
            barRange (n, (int) c, i, true, lo, hi);
            float r = 0.0f;
            auto level = [&] (long k)
            {
                const float v = values[k];
                const float p = std::fabs (h * v * v);
                return std::isfinite (p) ? p : 0.0f;  // a broken bin is silence
            };
            if (lo == hi)
                r = level (lo);
            else
                for (long k = lo; k < hi; ++k)
                    r = std::max (r, level (k));

            float t = (float) displaySize;
            if (r != 0.0f)
                t = 10.0f * std::log10 (1.0f / r) * (float) displaySize / 96.0f;
            spectrumTarget[(size_t) i] = std::clamp (t, 0.0f, (float) displaySize);
        }
    }
    // While a resize is being held, new spectra update their targets without repainting.
    if (! resizing)
        repaint();
}

void ZuveruvaView::setDeviation (const float* values, long n)
{
    const long c = std::min<long> (n, displaySize);
    if (c <= 0 || values == nullptr)
        return;
    for (int i = 0; i < (int) c; ++i)
    {
        long lo, hi;
        barRange (n, (int) c, i, false, lo, hi);
        auto drift = [&] (long k)
        {
            const float d = std::fabs (values[k]);
            return std::isfinite (d) ? d : 0.0f;
        };
        float d = 0.0f;
        if (lo == hi)
            d = drift (lo);
        else
            for (long k = lo; k < hi; ++k)
                d = std::max (d, drift (k));
        // Deviation becomes opacity. Values above 1 give 1; the rest map linearly from 0.1 to 1,
        // so d = 0 gives 0.1 and d = 0.5 gives 0.55.
        deviationTarget[(size_t) i] = d > 1.0f ? 1.0f : std::max (d, 0.0f) * 0.9f + 0.1f;
    }
}

void ZuveruvaView::setBounds (int x, int y, int width, int height)
{
    PadSlider::setBounds (x, y, width, height);
    // Each bounds change restarts the hold, so `resizing` stays true until `resizeHoldMs` after
    // the last one.
    stopTimer();
    resizing = true;
    startTimer (resizeHoldMs);
}

void ZuveruvaView::timerCallback()
{
    PadSlider::timerCallback();
    resizing = false;
}

void ZuveruvaView::renderBars (int width, int height)
{
    auto& bars = *barsGraphics;
    bars.saveState();
    // Rendering is limited to the requested width and height, and never beyond the image.
    bars.reduceClipRegion (0, 0, juce::jmin (width, imageSize), juce::jmin (height, imageSize));
    bars.setOpacity (1.0f);
    // The background is drawn first, so bars from earlier renders are covered.
    bars.drawImageAt (backgroundImage, 0, 0);
    bars.setColour (crossColour);
    if (barCount > 0)
    {
        const float d = (float) displaySize / (float) barCount;
        for (int i = 0; i < barCount; ++i)
        {
            // A top at or below `height` leaves nothing of the bar in the rendered part.
            if (spectrumShown[(size_t) i] >= (float) height)
                continue;  // entirely below the rendered part
            bars.setOpacity (deviationShown[(size_t) i]);
            bars.fillRect (juce::Rectangle<float> ((float) i * d, spectrumShown[(size_t) i], d,
                                                   (float) imageSize - spectrumShown[(size_t) i]));
        }
    }
    bars.restoreState();
}

void ZuveruvaView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const double X = valueX, Y = valueY;
    g.setFont (font);

    // One smoothing step per paint: bars rise fast (0.8) and fall slowly (0.1).
    for (int i = 0; i < barCount; ++i)
    {
        // A shown top below its target means the bar is rising. For example, shown 100 and target
        // 0 give 0·0.8 + 100·0.2 = 20. Falling from 0 toward 100 gives 10.
        const double k = spectrumShown[(size_t) i] > spectrumTarget[(size_t) i] ? 0.8 : 0.1;
        spectrumShown[(size_t) i] = (float) (spectrumTarget[(size_t) i] * k + (1.0 - k) * spectrumShown[(size_t) i]);
        deviationShown[(size_t) i] = (float) (deviationTarget[(size_t) i] * 0.3 + deviationShown[(size_t) i] * 0.7);
    }
    // Only the drawn square is rendered here; a snapshot renders what it copies.
    renderBars (displaySize, displaySize);

    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The square image is stretched to the view's size with low-quality resampling.
    g.drawImage (barsImage, 0, 0, w, h, 0, 0, displaySize, displaySize);

    // The crosshair goes through the point as the pointer sets it (the
    // frame keeps the thumb's half size from every edge), so it stays on
    // the pad at X = 1 and Y = 0 and under the pointer everywhere.
    const auto& frame = getPadLookAndFeel();
    // The value Y is inverted, so Y = 1 sits at `y0`, the top of the pad's range.
    const int l = (int) std::lround (frame.x0 + X * frame.xRange);
    const int m = (int) std::lround (frame.y0 + (1.0 - Y) * frame.yRange);
    g.setColour (crossColour.darker (0.8f));
    // A darker copy one pixel right and below sits under each line.
    g.drawVerticalLine (l + 1, 0.0f, (float) h);
    g.drawHorizontalLine (m + 1, 0.0f, (float) w);
    g.setColour (crossColour);
    g.drawVerticalLine (l, 0.0f, (float) h);
    g.drawHorizontalLine (m, 0.0f, (float) w);

    g.setColour (juce::Colours::white);
    DrawElas (g, -getX(), -getY());

    char text[40];
    std::snprintf (text, sizeof (text), "Frequency %4.2f", Y);
    // The label sits right of the crosshair unless that is within 86 px of the right edge, and
    // below it when the crosshair is within 18 px of the top.
    frequencyTextAt = { l < w - 86 ? l + 8 : l - 90, m <= 18 ? m + 12 : m - 2 };
    // Commas become dots, so locales that print a decimal comma still show a dot.
    g.drawSingleLineText (juce::String (text).replaceCharacter (',', '.'), frequencyTextAt.x, frequencyTextAt.y);

    amplitudeTextAt = { l <= 18 ? l + 10 : l - 2, m <= 85 ? m + 87 : m - 8 };
    std::snprintf (text, sizeof (text), "Amplitude %4.2f", X);
    // The transform moves the origin to `amplitudeTextAt` and rotates it, so the amplitude label
    // is drawn at 0, 0.
    g.addTransform (juce::AffineTransform::rotation (-1.575795f).translated ((float) amplitudeTextAt.x, (float) amplitudeTextAt.y));
    g.drawSingleLineText (juce::String (text).replaceCharacter (',', '.'), 0, 0);
}

juce::File ZuveruvaView::printImage()
{
    // A missing folder function, or a folder that is not a directory, gives an empty File with
    // nothing written.
    const juce::File folder = snapshotFolder ? snapshotFolder() : juce::File();
    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    juce::File file;
    // Picks the first unused `Zuveruva_N.jpg`, counting N up from 0.
    for (int counter = 0;; ++counter)
    {
        file = folder.getChildFile ("Zuveruva_" + juce::String (counter) + ".jpg");
        if (! file.exists())
            break;
    }

    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return {};
    // The bars are rendered for the view's size before being copied unscaled into the picture.
    renderBars (w, h);
    juce::Image picture (juce::Image::RGB, w, h, true);
    {
        juce::Graphics g (picture);
        g.drawImageAt (barsImage, 0, 0);
    }

    juce::FileOutputStream out (file, 32768);
    if (! out.openedOk())
        return {};
    juce::JPEGImageFormat jpeg;
    // If writing fails, the partly written file is deleted and an empty File is returned.
    if (! jpeg.writeImageToStream (picture, out))
    {
        out.flush();
        file.deleteFile();
        return {};
    }
    out.flush();
    // On success the written file is returned.
    return file;
}
