/*
 * Measures and lays out a row of buttons, leaving out hidden ones together with their gaps. Both
 * functions take each width from Needed, so the measured total is the room the placement fills.
 */
#include "suite/controls/buttons/ButtonRow.h"

#include <algorithm>
#include <vector>

namespace {

// The form may be hidden still: a button counts as shown by its own style.
bool Shown(const TNxButton& button) { return (GetWindowLongW(button.Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

int Needed(const TRowButton& item) { return std::max(item.width, item.button->FitWidth()); }

}  // namespace

int ButtonRowWidth(std::initializer_list<TRowButton> row, int gap) {
    int width = 0, shown = 0;
    for (const TRowButton& item : row) {
        if (!Shown(*item.button)) continue;
        width += Needed(item);
        ++shown;
    }
    // Gaps lie only between buttons: widths 80 and 90 with gap 6 need 176.
    return shown > 0 ? width + (shown - 1) * gap : 0;
}

void PlaceButtonRow(std::initializer_list<TRowButton> row, int edge, TRowEdge held, int gap) {
    std::vector<TRowButton> items(row);
    // Placement runs from the held edge, so a right-held row starts with its last button. With
    // edge 300, gap 6 and widths 80 and 90, the last takes 210 to 300 and the first 124 to 204.
    if (held == TRowEdge::Right) std::reverse(items.begin(), items.end());
    const int step = held == TRowEdge::Right ? -1 : 1;
    int at = edge;
    bool first = true;
    for (const TRowButton& item : items) {
        if (!Shown(*item.button)) continue;
        if (!first) at += step * gap;
        first = false;
        const int width = Needed(item);
        TNxButton& b = *item.button;
        b.SetBounds(held == TRowEdge::Right ? at - width : at, b.Top(), width, b.Height());
        at += step * width;
    }
}
