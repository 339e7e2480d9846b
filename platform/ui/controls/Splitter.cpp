/*
 * Turns mouse drags on a bar into a new size for the part aligned just before it. The mouse
 * messages hand the cursor's travel since the last applied position to MoveBy, which limits the
 * size, has the parent lay out its children again and reports the distance really moved. The bar's
 * own alignment picks the axis and the direction of growth.
 */
#include "platform/ui/controls/Splitter.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/ui/windows/Form.h"

namespace ui {

void Splitter::Create(Window& parent, const SplitterParams& params) {
    minSize96_ = std::max(0, params.minSize);
    CreateControl(parent, OwnWindowClass(L"SuiteSplitter"), 0, 0, L"", PlacementOf(params), false);
}

bool Splitter::Horizontal() const { return GetAlign() == Align::Left || GetAlign() == Align::Right; }

int Splitter::SizeOf(const Window& w) const { return Horizontal() ? w.Width() : w.Height(); }

// Keeps the last visible sibling with the bar's alignment that comes before the bar in the
// parent's list, so the order of the children matters. The style bit is read because
// IsWindowVisible is false for every child of a hidden parent.
Window* Splitter::Neighbour() const {
    Window* parent = Parent();
    if (!parent) return nullptr;
    Window* found = nullptr;
    for (Window* sibling : parent->Children()) {
        if (sibling == this) return found;
        if (sibling->GetAlign() == GetAlign() && (GetWindowLongW(sibling->Handle(), GWL_STYLE) & WS_VISIBLE))
            found = sibling;
    }
    return nullptr;
}

int Splitter::MoveBy(int delta) {
    Window* neighbour = Neighbour();
    Window* parent = Parent();
    if (!neighbour || !parent || delta == 0) return 0;
    // What the client-aligned rest has now: the parent's extent less every part aligned to a side.
    const SIZE client = parent->ClientSize();
    int rest = Horizontal() ? client.cx : client.cy;
    for (Window* sibling : parent->Children()) {
        const Align a = sibling->GetAlign();
        const bool side = Horizontal() ? (a == Align::Left || a == Align::Right) : (a == Align::Top || a == Align::Bottom);
        if (side && (GetWindowLongW(sibling->Handle(), GWL_STYLE) & WS_VISIBLE)) rest -= SizeOf(*sibling);
    }
    const int minimum = Scale(minSize96_);
    const int size = SizeOf(*neighbour);
    // A bar on the right or bottom grows its neighbour when it moves left or up.
    const int grow = (GetAlign() == Align::Right || GetAlign() == Align::Bottom) ? -delta : delta;
    // Both limits take in the present size, so a part already below the minimum does not jump and
    // the lower limit cannot pass the upper. With size 150, rest 345 and minimum 30, a delta of
    // 400 gives clamp(550, 30, 465) = 465.
    const int wanted = std::clamp(size + grow, std::min(size, minimum), std::max(size, size + rest - minimum));
    if (wanted == size) return 0;
    if (Horizontal())
        neighbour->SetBounds(neighbour->Left(), neighbour->Top(), wanted, neighbour->Height());
    else
        neighbour->SetBounds(neighbour->Left(), neighbour->Top(), neighbour->Width(), wanted);
    parent->Realign();
    if (OnMoved) OnMoved();
    // Turned back into the bar's direction: a right-hand part that grew by 20 means the bar moved
    // by -20.
    return grow == delta ? wanted - size : size - wanted;
}

bool Splitter::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, Horizontal() ? IDC_SIZEWE : IDC_SIZENS));
            result = TRUE;
            return true;
        case WM_LBUTTONDOWN: {
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // Screen coordinates, because the bar moves under the cursor and its client
            // coordinates move with it.
            ClientToScreen(Handle(), &at);
            grabbed_ = Horizontal() ? at.x : at.y;
            dragging_ = true;
            SetCapture(Handle());
            result = 0;
            return true;
        }
        case WM_MOUSEMOVE:
            if (dragging_ && (wp & MK_LBUTTON)) {
                POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                ClientToScreen(Handle(), &at);
                const int now = Horizontal() ? at.x : at.y;
                // Only the distance applied is added. If the cursor goes from 200 to 260 but 40 is
                // allowed, grabbed_ becomes 240, and the bar stays at its limit until the cursor
                // comes back past 240.
                grabbed_ += MoveBy(now - grabbed_);
            }
            result = 0;
            return true;
        case WM_LBUTTONUP:
            if (dragging_) ReleaseCapture();
            dragging_ = false;
            result = 0;
            return true;
        case WM_CAPTURECHANGED:
            dragging_ = false;
            return false;
        default:
            break;
    }
    return HandlePaintMessage(msg, wp, result, [this](HDC dc) {
        RECT client{};
        GetClientRect(Handle(), &client);
        Form* form = OwnerForm();
        FillRect(dc, &client, form ? form->FaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
    });
}

}  // namespace ui
