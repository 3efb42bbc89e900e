// The application's zoom keys in its real window: Ctrl "+" and Ctrl "-"
// typed into the window reach the spectral delay's panel through the
// window's key path and step the desktop's scale, which magnifies the
// window; the editor keeps the user's size.
#include "SelvoTestSupport.h"

#include "GuiTestSupport.h"
#include "RariZuzEditor.h"

#include <gtest/gtest.h>

using namespace selvo;

namespace
{
juce::Point<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

class SelvoZoomTest : public selvo_test::SelvoFixture
{
protected:
    void TearDown() override
    {
        SelvoFixture::TearDown();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    // The window on screen with its first focus settled (the window
    // manager's focus event reaches it once).
    StandaloneFilterWindow& show()
    {
        auto& w = start();
        w.toFront (true);
        EXPECT_TRUE (pumpUntil ([&] { return w.getPeer() != nullptr && w.getPeer()->isFocused(); }));
        pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == &w; });
        return w;
    }

    // Ctrl + code typed into the window as its peer hands keys on: to the
    // focused component, the sonogram (which a click gives the keys), and
    // up through its parents to the panel.
    static bool type (StandaloneFilterWindow& w, RariZuzEditor& editor, int code)
    {
        editor.panel.display->grabKeyboardFocus();
        auto* peer = w.getPeer();
        return peer != nullptr
               && peer->handleKeyPress (juce::KeyPress (code, juce::ModifierKeys::commandModifier, (juce::juce_wchar) code));
    }

    // The window's picture at the desktop's scale, as the screen shows it.
    static void snapshotAsShown (juce::Component& c, const juce::String& name)
    {
        const juce::File folder (VOKT_SNAPSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true,
                                                      juce::Desktop::getInstance().getGlobalScaleFactor());
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
    }
};
} // namespace

TEST_F (SelvoZoomTest, ThirtyStepsUpAndDownComeBackToTheUsersSize)
{
    struct Case
    {
        float desktopScale;  // when the window opens
        int resizeW, resizeH;  // the user's resize of the window first, 0: none
    } cases[] = { { 1.0f, 0, 0 }, { 1.0f, 730, 610 }, { 1.5f, 640, 560 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.desktopScale) + ", " + juce::String (c.resizeW) + " x " + juce::String (c.resizeH));
        juce::Desktop::getInstance().setGlobalScaleFactor (c.desktopScale);
        auto& w = show();
        auto* editor = dynamic_cast<RariZuzEditor*> (w.content->filterEditor);
        ASSERT_NE (editor, nullptr);
        if (c.resizeW > 0)
            w.setSize (c.resizeW, c.resizeH);

        auto& fx = *w.filter;
        const auto startWindow = sizeOf (w);
        const auto startEditor = sizeOf (*editor);
        const auto minWindow = juce::Point<int> (560, 432 + w.content->playerHeight + w.getContentComponentBorder().getTopAndBottom());
        EXPECT_EQ (juce::Point<int64_t> (fx.savedEditorWidth.load(), fx.savedEditorHeight.load()),
                   juce::Point<int64_t> (startEditor.x, startEditor.y));

        auto expectUnchanged = [&] (int step)
        {
            EXPECT_EQ (sizeOf (*editor), startEditor) << step;
            EXPECT_EQ (sizeOf (w), startWindow) << step;
            EXPECT_GE (w.getWidth(), minWindow.x) << step;
            EXPECT_GE (w.getHeight(), minWindow.y) << step;
            EXPECT_EQ (fx.savedEditorWidth.load(), startEditor.x) << step;
            EXPECT_EQ (fx.savedEditorHeight.load(), startEditor.y) << step;
            EXPECT_EQ (w.content->getHeight(), w.content->playerHeight + editor->getHeight()) << step;
        };

        for (int k = 1; k <= 30; ++k)
        {
            ASSERT_TRUE (type (w, *editor, '+')) << k;
            expectUnchanged (k);
            if (k == 2 && c.resizeW == 0)
                snapshotAsShown (w, "selvo-zoomed-window");
        }
        const float top = juce::Desktop::getInstance().getGlobalScaleFactor();
        EXPECT_NEAR (top, 4.0f, 0.11f);
        EXPECT_EQ (editor->scale, top);
        // The zoom magnifies the window: its pixels grow with the scale.
        EXPECT_NEAR (w.getPeer()->getBounds().getWidth(), startWindow.x * top, 2.0f);

        for (int k = 1; k <= 30; ++k)
        {
            ASSERT_TRUE (type (w, *editor, '-')) << -k;
            expectUnchanged (-k);
        }
        EXPECT_LE (juce::Desktop::getInstance().getGlobalScaleFactor(), c.desktopScale + 1.0e-3f);
        quit();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}
