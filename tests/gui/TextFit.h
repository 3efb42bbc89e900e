#pragma once
// Whether a label shows its whole text: the glyphs its look-and-feel lays
// out into the text area (as Label's paint does it) spell the text, with
// nothing cut off or replaced by an ellipsis.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace guitest
{
inline juce::String shownText (juce::Label& label)
{
    auto& lf = label.getLookAndFeel();
    const auto font = lf.getLabelFont (label);
    const auto area = lf.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), std::max (1, (int) (area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& g = glyphs.getGlyph (i);
        // Glyphs pushed beyond the area are not seen either.
        if (! g.isWhitespace() && (g.getLeft() < area.getX() - 0.5f || g.getRight() > area.getRight() + 0.5f))
            continue;
        shown << juce::String::charToString (g.getCharacter());
    }
    return shown;
}
} // namespace guitest
