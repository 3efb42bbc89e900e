#include "MyEditor.h"

#include <limits>

MyEditor::MyEditor (MyEffect* e)
    : juce::AudioProcessorEditor (e),
      constrainer (constrainerExtraHeightFor (*e)),
      effect (e)
{
    setConstrainer (&constrainer);
    effect->addChangeListener (this);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 5000);
    scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    effect->initAllParameterChanged (true);
}

MyEditor::~MyEditor()
{
    effect->removeChangeListener (this);
    setConstrainer (nullptr);  // a window's peer must not keep the member's address
    tooltipWindow.reset();
    resizer.reset();
}

int MyEditor::constrainerExtraHeightFor (const MyEffect& e)
{
    return e.wrapperType == juce::AudioProcessor::wrapperType_Standalone ? 20 : 0;
}

void MyEditor::paint (juce::Graphics&) {}

void MyEditor::IncrParametre (long) {}
void MyEditor::DecrParametre (long) {}
long MyEditor::SetControlHighliteInfo (long, short, short) { return 0; }
void MyEditor::timerCallback() {}
long MyEditor::getUIWidth() { return 0; }
long MyEditor::getUIHeight() { return 0; }
MyBoundsConstrainer* MyEditor::getConstrainer() { return nullptr; }

void MyEditor::setParameter (long index, juce::String text)
{
    if (index >= 0 && index <= std::numeric_limits<int>::max())
        effect->setParameterFromText ((int) index, text);
}

void MyEditor::setSize (int width, int height)
{
    if (width != 0 && height != 0)
        juce::Component::setSize (width, height);
}

void MyEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateParametersFromFilter();
}

void MyEditor::incrScale()
{
    if (scale < 4.0f)
    {
        scale += 0.1f;
        applyScale();
    }
}

void MyEditor::decrScale()
{
    if (scale > 1.0f)
    {
        scale -= 0.1f;
        applyScale();
    }
}

void MyEditor::applyScale()
{
    // The desktop's scale magnifies every window of the process, this one's
    // included: the editor keeps the user's size in logical pixels. A new
    // scale resizes the windows at once (they keep their pixel size, so
    // their logical size shrinks or grows), and the editor goes back to the
    // stored size: both are the step's own sizes, never stored as the user's.
    const juce::ScopedValueSetter<bool> during (applyingScale, true);
    juce::Desktop::getInstance().setGlobalScaleFactor (scale);
    const auto size = StoredEditorSize::bound (effect->savedEditorWidth.load(), effect->savedEditorHeight.load(),
                                               (int) defaultWidth, (int) defaultHeight);
    setSize (size.width, size.height);
}
