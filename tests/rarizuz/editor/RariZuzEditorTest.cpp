// The editor shell: creation through the engine, stored sizes, zoom, the
// constrainer, the host highlight colours and the one-step increments.
#include "DelayEditorFixture.h"
#include "RariZuzValues.h"
#include "Utilities.h"

#include <cmath>
#include <cstring>
#include <limits>

// Opening through the engine must yield this editor class at its default 560 x 432. The minimum
// size equals that default, and the resizer sits flush in the bottom-right corner: 560 - 12 = 548
// and 432 - 12 = 420.
TEST_F (DelayEditorTest, TheEngineCreatesThisEditorOnceInstalled)
{
    EXPECT_TRUE (fx->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> made (fx->createEditor());
    auto* e = dynamic_cast<RariZuzEditor*> (made.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getWidth(), 560);
    EXPECT_EQ (e->getHeight(), 432);
    EXPECT_EQ (e->defaultWidth, 560);
    EXPECT_EQ (e->defaultHeight, 432);

    // Hosts and the application window read the library's constrainer.
    juce::AudioProcessorEditor& asLibraryEditor = *e;
    // The library-typed reference and the derived editor must reach the same constrainer object,
    // so hosts and windows that only know the library type read the editor's limits.
    EXPECT_EQ (asLibraryEditor.getConstrainer(), &e->constrainer);
    EXPECT_EQ (e->getConstrainer(), &e->constrainer);
    EXPECT_EQ (e->constrainer.getMinimumWidth(), 560);
    EXPECT_EQ (e->constrainer.getMinimumHeight(), 432);
    EXPECT_EQ (e->constrainer.ratioComponent, &e->panel);
    ASSERT_NE (e->resizer, nullptr);
    EXPECT_EQ (e->resizer->getBounds(), juce::Rectangle<int> (548, 420, 12, 12));
}

// The cases show which stored sizes survive opening. A width beyond 4000 or below 0 resets both
// sides to 560 x 432, even with a valid height (4001 x 900). A bad height alone resets only the
// height (800 x 4001 gives 800 x 432). A small but non-negative width is raised without touching
// the height (300 x 2000 gives 560 x 2000).
TEST_F (DelayEditorTest, StoredSizesAreBoundedBeforeTheEditorOpens)
{
    // The int64 extremes must still land on the defaults and never on a truncated int that looks
    // like a size.
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    struct Case
    {
        int64_t w, h, openW, openH;
    } cases[] = {
        { 0, 0, 560, 432 },          { 300, 2000, 560, 2000 },     { 5000, 300, 560, 432 },
        { 700, 500, 700, 500 },      { 4000, 4000, 4000, 4000 },   { 4001, 900, 560, 432 },
        { -1, 900, 560, 432 },       { huge, huge, 560, 432 },     { 800, huge, 800, 432 },
        { 800, 4001, 800, 432 },     { 800, -5, 800, 432 },        { std::numeric_limits<int64_t>::min(), 0, 560, 432 },
    };
    for (const auto& c : cases)
    {
        // The sizes are written straight into the engine's stored values. After open() those
        // values must hold the bounded size, so a bad size is not saved again.
        fx->savedEditorWidth = c.w;
        fx->savedEditorHeight = c.h;
        open();
        EXPECT_EQ (editor->getWidth(), c.openW) << c.w << " x " << c.h;
        EXPECT_EQ (editor->getHeight(), c.openH) << c.w << " x " << c.h;
        EXPECT_EQ (fx->savedEditorWidth.load(), c.openW);
        EXPECT_EQ (fx->savedEditorHeight.load(), c.openH);
        // The panel fills the editor at every accepted size.
        EXPECT_EQ (editor->panel.getBounds(), editor->getLocalBounds());
    }
}

TEST_F (DelayEditorTest, SizesFromAStateAreBoundedWithTheEditorOpenOrNot)
{
    // What a chunk's record holds, the size an editor opened afterwards
    // takes, and the size an editor open at 700 x 500 takes when the chunk
    // is loaded (a record with no size, 0 or out of the record's range,
    // leaves an open editor alone).
    struct Case
    {
        // The record keeps 32-bit sizes, so the cases use int32_t and test values up to the
        // record's limit of 16384.
        int32_t w, h;
        int beforeW, beforeH, openW, openH;
    } cases[] = {
        { 0, 0, 560, 432, 700, 500 },         { 1, 1, 560, 432, 560, 432 },
        { 559, 431, 560, 432, 560, 432 },     { 4001, 4001, 560, 432, 560, 432 },
        { 16384, 16384, 560, 432, 560, 432 }, { 16385, 600, 560, 432, 700, 500 },
        { -5, 600, 560, 432, 700, 500 },      { 800, -5, 800, 432, 700, 500 },
        { 800, 4001, 800, 432, 800, 432 },    { 800, 16384, 800, 432, 800, 432 },
        { 4001, 600, 560, 432, 560, 432 },    { 900, 700, 900, 700, 900, 700 },
        { 4000, 4000, 4000, 4000, 4000, 4000 },
    };
    // A second engine serialises each size pair. The same values then travel through both the
    // current-program chunk and the whole-state chunk.
    auto source = std::make_unique<RariZuz>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        source->savedEditorWidth = c.w;
        source->savedEditorHeight = c.h;
        juce::MemoryBlock current, whole;
        source->getCurrentProgramStateInformation (current);
        source->getStateInformation (whole);

        // Each chunk is loaded twice: once before any editor exists and once while an editor is
        // open at 700 x 500. 16384 is inside the record's range and gives the defaults, while
        // 16385 is outside it and leaves the open editor alone.
        for (const auto* chunk : { &current, &whole })
        {
            // Loaded before the editor opens.
            if (chunk == &current)
                fx->setCurrentProgramStateInformation (chunk->getData(), (int) chunk->getSize());
            else
                fx->setStateInformation (chunk->getData(), (int) chunk->getSize());
            // createEditorIfNeeded makes this the engine's active editor. Each pass must therefore
            // end with editorBeingDeleted before the editor is destroyed, or the next pass would
            // find the old one.
            std::unique_ptr<juce::AudioProcessorEditor> opened (fx->createEditorIfNeeded());
            ASSERT_NE (opened, nullptr);
            EXPECT_EQ (opened->getWidth(), c.beforeW);
            EXPECT_EQ (opened->getHeight(), c.beforeH);

            // Loaded while it is open.
            opened->setSize (700, 500);
            if (chunk == &current)
                fx->setCurrentProgramStateInformation (chunk->getData(), (int) chunk->getSize());
            else
                fx->setStateInformation (chunk->getData(), (int) chunk->getSize());
            // A state loaded while the editor is open may resize it asynchronously, so messages
            // are pumped until both sides match before the exact checks.
            EXPECT_TRUE (guitest::pumpUntil ([&] { return opened->getWidth() == c.openW && opened->getHeight() == c.openH; }));
            EXPECT_EQ (opened->getWidth(), c.openW);
            EXPECT_EQ (opened->getHeight(), c.openH);

            // This tells the engine to drop its active-editor pointer before the unique_ptr
            // deletes the editor.
            fx->editorBeingDeleted (opened.get());
            opened.reset();
        }
    }
}

// With a scale of 1.5 the stored size is the logical 840 x 648, not the scaled pixel size. The
// resizer follows to 840 - 12 = 828 and 648 - 12 = 636.
TEST_F (DelayEditorTest, ResizingStoresTheLogicalSizeWhateverTheScale)
{
    open();
    editor->scale = 1.5f;
    editor->setSize (840, 648);
    EXPECT_EQ (fx->savedEditorWidth.load(), 840);
    EXPECT_EQ (fx->savedEditorHeight.load(), 648);
    EXPECT_EQ (editor->panel.getWidth(), 840);
    EXPECT_EQ (editor->resizer->getPosition(), juce::Point<int> (828, 636));
}

// Zoom works through the desktop's global scale factor and leaves the logical size alone. Thirty
// steps up reach a factor of 4, and thirty steps down must return exactly to 560 x 432, with no
// rounding drift in the stored size.
TEST_F (DelayEditorTest, ZoomStepsComeBackToTheStoredSizeExactly)
{
    open();
    editor->scale = 1.0f;
    for (int k = 0; k < 30; ++k)
        editor->incrScale();
    EXPECT_NEAR (juce::Desktop::getInstance().getGlobalScaleFactor(), 4.0f, 1.0e-3f);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (fx->savedEditorWidth.load(), 560);
    for (int k = 0; k < 30; ++k)
        editor->decrScale();
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 432);
    EXPECT_EQ (fx->savedEditorWidth.load(), 560);
    EXPECT_EQ (fx->savedEditorHeight.load(), 432);
}

// Only opaque red, blue, green and yellow map to types 1 to 3 or to 0 for red. Orange,
// half-transparent blue and lime all fall back to type 0. In the panel, type 1 shows cornflower
// blue, type 0 shows red, and switching the highlight off shows transparent black.
TEST_F (DelayEditorTest, HostColoursMapToTheHighlightTypes)
{
    const std::pair<juce::Colour, short> cases[] = {
        { juce::Colours::red, 0 },    { juce::Colours::blue, 1 },   { juce::Colours::green, 2 },
        { juce::Colours::yellow, 3 }, { juce::Colours::orange, 0 }, { juce::Colours::blue.withAlpha (0.5f), 0 },
        { juce::Colours::lime, 0 },
    };
    for (const auto& [colour, type] : cases)
        EXPECT_EQ (RariZuzEditor::highlightTypeFor (colour), type) << colour.toDisplayString (true);

    open();
    editor->setControlHighlight ({ RariZuz::pGain, true, juce::Colours::blue });
    EXPECT_EQ (editor->panel.gainSlider->getHighlightColour(), juce::Colours::cornflowerblue);
    EXPECT_EQ (editor->panel.gainValue->getHighlightColour(), juce::Colours::cornflowerblue);
    editor->setControlHighlight ({ RariZuz::pMix, true, juce::Colours::orange });
    EXPECT_EQ (editor->panel.mixSlider->getHighlightColour(), juce::Colours::red);
    editor->setControlHighlight ({ RariZuz::pGain, false, juce::Colours::blue });
    EXPECT_EQ (editor->panel.gainSlider->getHighlightColour(), juce::Colours::transparentBlack);
}

namespace
{
using Step = void (*) (char*, bool);
using Read = void (*) (const char*, float*);

// The value the editor should send: the helper applied to the current text.
float expectedStep (RariZuz& fx, int index, Step step, Read read, bool big)
{
    // The buffer is zeroed and receives at most 17 characters of the parameter's text, so the step
    // helper sees a terminated string.
    char text[valueTextSize] {};
    const auto s = fx.getIndexedParameterText (index).toStdString();
    std::memcpy (text, s.data(), std::min<std::size_t> (s.size(), 17));
    step (text, big);
    // v is seeded with the current value before read writes the stepped text's value into it.
    float v = fx.getIndexedParameter (index);
    read (text, &v);
    // The result is clipped to 0..1, the range the editor may send.
    return Clip (0.0f, 1.0f, v);
}

// This sets the library's global modifier state so the editor sees the command key held. The
// destructor clears it again, so later cases start with no modifier.
struct ScopedCommandKey
{
    explicit ScopedCommandKey (bool on)
    {
        juce::ModifierKeys::currentModifiers = on ? juce::ModifierKeys (juce::ModifierKeys::commandModifier)
                                                  : juce::ModifierKeys();
    }
    ~ScopedCommandKey() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};
} // namespace

// Each case steps up and down, small and big, from the same start. The expected value comes from
// the family's own Inc/Dec helper and text reader applied to the current text. Offsets such as
// pAmplitude + 1 pick one member of an indexed family.
TEST_F (DelayEditorTest, OneStepUsesTheParametersFamilyAndTheBigStepWithCtrl)
{
    struct Case
    {
        int index;
        float start;
        Step inc, dec;
        Read read;
    } cases[] = {
        { RariZuz::pInterSpeed, 0.3f, IncInterSpeed, DecInterSpeed, InterSpeedStrToFloat },
        { RariZuz::pGain, 0.5f, IncGainAC, DecGainAC, GainACStrToFloat },
        { RariZuz::pMix, 0.5f, IncPerCent, DecPerCent, PerCentStrToFloat },
        { RariZuz::pAmplitude + 1, 0.5f, IncAmplitude, DecAmplitude, AmplitudeStrToFloat },
        { RariZuz::pFeedback + 7, 0.5f, IncPerCent, DecPerCent, PerCentStrToFloat },
        { RariZuz::pDelay + 3, 0.5f, IncDelay, DecDelay, DelayStrToFloat },
        { RariZuz::pFrequency, 0.5f, IncFreq, DecFreq, FreqStrToFloat },
        { RariZuz::pLength + 2, 0.5f, IncPerCent, DecPerCent, PerCentStrToFloat },
        { RariZuz::pAngle + 4, 0.5f, IncAngle, DecAngle, AngleStrToFloat },
        { RariZuz::pPan + 5, 0.5f, IncPan, DecPan, PanStrToFloat },
        { RariZuz::pWidth + 6, 0.5f, IncWidth, DecWidth, WidthStrToFloat },
        { RariZuz::pAgitation2Ampl, 0.5f, IncAgitationAmpl, DecAgitationAmpl, AgitationAmplStrToFloat },
        { RariZuz::pAgitation3Speed, 0.5f, IncAgitationSpeed, DecAgitationSpeed, AgitationSpeedStrToFloat },
    };
    open();
    for (const auto& c : cases)
    {
        for (const bool big : { false, true })
        {
            for (const bool up : { true, false })
            {
                fx->setQuietly (c.index, c.start);
                const float expected = expectedStep (*fx, c.index, up ? c.inc : c.dec, c.read, big);
                {
                    ScopedCommandKey command (big);
                    if (up)
                        editor->IncrParametre (c.index);
                    else
                        editor->DecrParametre (c.index);
                }
                EXPECT_FLOAT_EQ (fx->getIndexedParameter (c.index), expected)
                    << c.index << (big ? " big" : "") << (up ? " up" : " down");
                // Every step must move the value; a step that left it unchanged would pass the
                // equality check above.
                EXPECT_NE (fx->getIndexedParameter (c.index), c.start) << c.index;
                // A value step opens no gesture: the label's drag does.
                for (const auto& line : fx->takeLog())
                    EXPECT_EQ (line.rfind ("set ", 0), 0u) << line;
            }
        }
    }
}

// Once the delay is synced, a step changes its sync setting and logs it instead of setting a
// value. Each listed index, including -1 and 100000, must log nothing at all.
TEST_F (DelayEditorTest, SyncedParametersStepTheirSyncAndOthersStepNothing)
{
    open();
    ASSERT_TRUE (fx->SetSyncMode (RariZuz::pDelay, true));
    // Reading the log empties it, so only the two steps' entries remain to compare.
    fx->takeLog();
    editor->DecrParametre (RariZuz::pDelay);
    editor->IncrParametre (RariZuz::pDelay);
    EXPECT_EQ (fx->takeLog(), (std::vector<std::string> { "decsync 24", "incsync 24" }));

    for (const long index : { 23L, 3L, 4L, 72L, 88L, 163L, 201L, 216L, -1L, 100000L })
    {
        editor->IncrParametre (index);
        editor->DecrParametre (index);
        EXPECT_TRUE (fx->takeLog().empty()) << index;
    }
}

// The engine opens the editor in a desktop window. The window's peer must use the editor's
// constrainer, a value set through the host must show in the text after timer ticks, and processed
// audio must widen the sonogram to the display line's frame count.
TEST_F (DelayEditorTest, AnEditorOpenedByTheEngineInAWindowFollowsItsTicksAndChanges)
{
    auto* opened = dynamic_cast<RariZuzEditor*> (fx->createEditorIfNeeded());
    ASSERT_NE (opened, nullptr);
    opened->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    opened->setVisible (true);
    ASSERT_NE (opened->getPeer(), nullptr);
    EXPECT_EQ (opened->getPeer()->getConstrainer(), &opened->constrainer);

    // A value set elsewhere (MIDI, OSC, automation) shows after the next ticks.
    fx->setParameterNotifyingHost (RariZuz::pMix, 0.25f);
    const auto mixText = fx->getIndexedParameterText (RariZuz::pMix);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return opened->panel.mixValue->getText() == mixText; }));

    // The engine's ticks scroll the sonogram with the frames it processed.
    fx->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 16; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float s = 0.5f * std::sin (0.05f * (float) (block * 512 + i));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        // The block runs under the engine's callback lock, the way the audio thread calls it.
        const juce::ScopedLock lock (fx->getCallbackLock());
        fx->processBlock (buffer, midi);
    }
    const auto& line = fx->getDisplayLine();
    EXPECT_TRUE (guitest::pumpUntil ([&] { return opened->panel.display->getSonogram().getWidth() == (int) line.getCount(); }));

    // The engine is told about the deletion first, so that afterwards it reports no active editor.
    fx->editorBeingDeleted (opened);
    delete opened;
    fx->releaseResources();
    EXPECT_EQ (fx->getActiveEditor(), nullptr);
}
