#pragma once
// A bar between two aligned parts of a window: dragging it resizes the control aligned to the
// same side just before it (the one made before the bar), and the client-aligned rest follows.
#include <functional>
#include <string>

#include "platform/ui/windows/Control.h"

namespace ui {

struct SplitterParams {
    Bounds bounds{};  // the bar's width (left or right) or height (top or bottom) is its thickness
    unsigned anchors = kDefaultAnchors;
    Align align = Align::Left;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    int minSize = 30;  // at 96 DPI: the least that the resized control and the rest keep
};

class Splitter : public Control {
public:
    Splitter() = default;
    Splitter(Window& parent, const SplitterParams& params) { Create(parent, params); }
    void Create(Window& parent, const SplitterParams& params);

    // Moves the bar by `delta` pixels (positive: to the right or down) as far as the minimum
    // sizes allow, as a drag does; returns how far it moved.
    int MoveBy(int delta);
    // After every move of the bar.
    std::function<void()> OnMoved;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    bool Horizontal() const;  // moves left and right
    Window* Neighbour() const;
    int SizeOf(const Window& w) const;

    int minSize96_ = 30;
    bool dragging_ = false;
    int grabbed_ = 0;  // the cursor's screen position along the moving axis when last applied
};

}  // namespace ui
