#pragma once
// Finding a text in the viewer's text relative to the current selection: downwards right after
// it, upwards the nearest match that ends at or before its start; optionally with case and as
// a whole word (no letter or digit right before or after the match).
#include <string>

struct TTextSearch {
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
};

// The position of the match, or std::wstring::npos. An empty `what` or `text` finds nothing.
size_t FindInText(const std::wstring& text, const std::wstring& what, size_t selStart, size_t selEnd,
                  const TTextSearch& options);
