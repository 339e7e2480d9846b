#pragma once
// Image lists whose pictures are drawn at the size the DPI needs (and drawn again when it
// changes) in the colours of the style in use (drawn again when the style changes), and the
// image control that shows one of them.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/windows/Control.h"

namespace ui {

// Draws a picture of `size` x `size` pixels at (0, 0) on `dc`. The list draws it twice (on
// black and on white) to find its transparency, so it must draw the same both times.
using PicturePainter = std::function<void(HDC dc, int size)>;

class ImageList {
public:
    // `size96`: the side of the pictures at 96 DPI.
    explicit ImageList(int size96, int dpi = 96);
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Adds a named picture; returns its index.
    int Add(const std::wstring& name, PicturePainter painter);
    // Replaces the picture of that name (an icon group's design); false when there is none.
    bool Replace(const std::wstring& name, PicturePainter painter);
    int IndexOf(const std::wstring& name) const;
    const std::wstring& Name(int index) const { return entries_.at(static_cast<size_t>(index)).name; }
    int Count() const { return static_cast<int>(entries_.size()); }

    // Draws every picture again for `dpi`.
    void Rescale(int dpi);
    int Size() const noexcept { return size_; }
    HIMAGELIST Handle() const noexcept { return list_; }
    // A disabled picture is greyed (in the dark style: grey and dimmed towards the face).
    void Draw(HDC dc, int index, int x, int y, bool enabled = true) const;

    // Draws the pictures of every image list again whose style is not the one in use, in place:
    // controls that hold a list's handle keep it. The style switch calls it.
    static void RestyleAll();

private:
    struct Entry {
        std::wstring name;
        PicturePainter painter;
    };
    void Rebuild();
    void Restyle();
    // Adds (index -1) or replaces the picture `index`; the disabled list, when it was just made
    // afresh, gets it added.
    void Put(int index, const PicturePainter& painter, bool newDisabledList);

    int size96_;
    int size_;
    bool dark_ = false;                 // the style the pictures were drawn for
    HIMAGELIST list_ = nullptr;
    HIMAGELIST disabledList_ = nullptr;  // the dark style's disabled pictures; none in the light
    std::vector<Entry> entries_;
};

struct ImageParams {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    const ImageList* images = nullptr;
    int imageIndex = -1;
    bool center = true;
};

// Shows one picture of an image list.
class Image : public Control {
public:
    Image() = default;
    Image(Window& parent, const ImageParams& params) { Create(parent, params); }
    void Create(Window& parent, const ImageParams& params);
    void SetImage(const ImageList* images, int index);
    int ImageIndex() const noexcept { return index_; }

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void Paint(HDC dc);
    const ImageList* images_ = nullptr;
    int index_ = -1;
    bool center_ = true;
};

}  // namespace ui
