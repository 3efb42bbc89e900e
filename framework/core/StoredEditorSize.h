#pragma once
// The size an editor takes for the size its effect stored. A stored size
// comes from bytes (a state chunk, the application's settings), so it is
// bounded before any window takes it, each dimension on its own:
// - a width outside 1..maxStoredEditorSize means no usable size was stored:
//   both dimensions take their defaults;
// - a height outside 1..maxStoredEditorSize takes the default height and
//   keeps a valid width;
// - each dimension is at least its default (the editor's minimum size).
// The result always fits an int.
#include <algorithm>
#include <cstdint>

struct StoredEditorSize
{
    int width = 0;
    int height = 0;

    static constexpr int64_t maxStoredEditorSize = 4000;

    static constexpr StoredEditorSize bound (int64_t width, int64_t height, int defaultWidth, int defaultHeight) noexcept
    {
        auto outside = [] (int64_t v) { return (uint64_t) v - 1u >= (uint64_t) maxStoredEditorSize; };
        if (outside (width))
            return { defaultWidth, defaultHeight };
        if (outside (height))
            height = defaultHeight;
        return { (int) std::max<int64_t> (width, defaultWidth), (int) std::max<int64_t> (height, defaultHeight) };
    }
};
