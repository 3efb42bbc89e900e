// Undo and redo of parameter gestures: a flat history of begin and end
// values and a position. Message thread only.
#include "MyEffect.h"

#include <algorithm>

void MyEffect::beginParameterChangeGesture (int i)
{
    // An invalid index opens no gesture and records nothing.
    if (! isValidParameterIndex (i))
        return;

    getParameters().getUnchecked (i)->beginChangeGesture();

    if (isPreset (i) || isSuperSlider (i))
    {
        undoHistory.clear();
        undoPosition = -1;
        return;
    }

    if (noUndoRedo (i))
        return;

    // A new gesture discards what was undone.
    const int n = (int) undoHistory.size();
    if (undoPosition < n - 1)
        undoHistory.resize ((size_t) (undoPosition + 1));

    undoHistory.push_back ({ i, getIndexedParameter (i), true });
    ++undoPosition;
}

void MyEffect::endParameterChangeGesture (int i)
{
    if (! isValidParameterIndex (i))
        return;

    getParameters().getUnchecked (i)->endChangeGesture();

    if (isPreset (i) || isSuperSlider (i) || noUndoRedo (i))
        return;

    undoHistory.push_back ({ i, getIndexedParameter (i), false });
    ++undoPosition;
}

bool MyEffect::noUndoRedo (int) { return false; }

bool MyEffect::canUndo() const noexcept
{
    return undoPosition >= 0 && ! undoHistory.empty();
}

bool MyEffect::canRedo() const noexcept
{
    return ! undoHistory.empty() && undoPosition < (int) undoHistory.size() - 1;
}

bool MyEffect::isNextUndoStep (int i, float v) const noexcept
{
    const int n = (int) undoHistory.size();
    const int end = std::min (undoPosition, n - 1);
    if (end < 1)
        return false;
    const auto& last = undoHistory[(size_t) end];
    const auto& first = undoHistory[(size_t) end - 1];
    // Begin entries one after another are gestures undone together.
    const bool alone = end < 2 || ! undoHistory[(size_t) end - 2].isBegin;
    return ! last.isBegin && last.param == i && last.value == v && first.isBegin && first.param == i && alone;
}

void MyEffect::restoreUndoEntry (const UndoEntry& entry)
{
    if (! isValidParameterIndex (entry.param))
        return;

    // The gesture goes to the host's parameter object only, so restoring
    // adds nothing to the history.
    auto* parameter = getParameters().getUnchecked (entry.param);
    parameter->beginChangeGesture();
    noteCurrentParameter (entry.param);
    restoreParameter (entry.param, entry.value);
    parameter->endChangeGesture();
}

void MyEffect::restoreParameter (int i, float v)
{
    setIndexedParameter (i, v);
}

bool MyEffect::undo()
{
    const int n = (int) undoHistory.size();
    if (undoPosition < 0 || n == 0)
        return false;
    if (undoPosition > n - 1)
        undoPosition = n - 1;

    if (! undoHistory[(size_t) undoPosition].isBegin)
    {
        int k = undoPosition - 1;
        while (k >= 0 && ! undoHistory[(size_t) k].isBegin)
            --k;
        if (k < 0)
        {
            undoPosition = -1;
            return false;
        }
        undoPosition = k;
    }

    // Consecutive begin entries are gestures that began together: one group.
    do
    {
        restoreUndoEntry (undoHistory[(size_t) undoPosition]);
        --undoPosition;
    } while (undoPosition >= 0 && undoHistory[(size_t) undoPosition].isBegin);

    return true;
}

bool MyEffect::redo()
{
    const int n = (int) undoHistory.size();

    int k = undoPosition + 1;
    while (k < n && undoHistory[(size_t) k].isBegin)
        ++k;

    if (k >= n)
    {
        undoPosition = n - 1;
        return false;
    }

    undoPosition = k;
    do
    {
        restoreUndoEntry (undoHistory[(size_t) undoPosition]);
        ++undoPosition;
    } while (undoPosition < n && ! undoHistory[(size_t) undoPosition].isBegin);

    --undoPosition;
    return true;
}
