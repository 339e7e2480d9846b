#include "platform/ui/controls/Images.h"

#include <cstdint>

#include "platform/ui/windows/Form.h"

namespace ui {
namespace {

// A 32-bit top-down DIB section for drawing a picture.
struct Dib {
    explicit Dib(int size) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = size;
        bi.bmiHeader.biHeight = -size;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    }
    HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
};

void PaintOn(const PicturePainter& painter, Dib& dib, int size, COLORREF background) {
    w32::MemoryDC dc(nullptr);
    w32::SelectObjectScope select(dc.Get(), dib.bitmap);
    RECT r{0, 0, size, size};
    w32::Brush brush(CreateSolidBrush(background));
    FillRect(dc.Get(), &r, brush.Get());
    painter(dc.Get(), size);
    GdiFlush();
}

}  // namespace

ImageList::ImageList(int size96, int dpi) : size96_(size96), size_(MulDiv(size96, dpi, 96)) { Rebuild(); }

ImageList::~ImageList() {
    if (list_) ImageList_Destroy(list_);
}

int ImageList::Add(const std::wstring& name, PicturePainter painter) {
    entries_.push_back({name, std::move(painter)});
    HBITMAP bitmap = Render(entries_.back().painter);
    const int index = ImageList_Add(list_, bitmap, nullptr);
    DeleteObject(bitmap);
    (void)index;
    return Count() - 1;
}

bool ImageList::Replace(const std::wstring& name, PicturePainter painter) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    entries_[static_cast<size_t>(index)].painter = std::move(painter);
    HBITMAP bitmap = Render(entries_[static_cast<size_t>(index)].painter);
    ImageList_Replace(list_, index, bitmap, nullptr);
    DeleteObject(bitmap);
    return true;
}

int ImageList::IndexOf(const std::wstring& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return -1;
}

void ImageList::Rescale(int dpi) {
    const int size = MulDiv(size96_, dpi, 96);
    if (size == size_ && list_) return;
    size_ = size;
    Rebuild();
}

void ImageList::Rebuild() {
    if (list_) ImageList_Destroy(list_);
    list_ = ImageList_Create(size_, size_, ILC_COLOR32, static_cast<int>(entries_.size()), 4);
    for (const auto& entry : entries_) {
        HBITMAP bitmap = Render(entry.painter);
        ImageList_Add(list_, bitmap, nullptr);
        DeleteObject(bitmap);
    }
}

HBITMAP ImageList::Render(const PicturePainter& painter) const {
    // GDI leaves alpha alone, so the picture is drawn on black and on white: where they differ
    // the picture is transparent (alpha = 255 - (white - black)), and the colour comes
    // premultiplied from the black drawing.
    Dib onBlack(size_), onWhite(size_);
    if (!onBlack.bits || !onWhite.bits) {
        if (onWhite.bitmap) DeleteObject(onWhite.bitmap);
        return onBlack.bitmap;
    }
    PaintOn(painter, onBlack, size_, RGB(0, 0, 0));
    PaintOn(painter, onWhite, size_, RGB(255, 255, 255));
    const size_t count = static_cast<size_t>(size_) * static_cast<size_t>(size_);
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t b = onBlack.bits[i], w = onWhite.bits[i];
        const int diff = static_cast<int>(w & 0xFF) - static_cast<int>(b & 0xFF);
        const std::uint32_t alpha = static_cast<std::uint32_t>(255 - std::min(255, std::max(0, diff)));
        onBlack.bits[i] = (b & 0x00FFFFFF) | (alpha << 24);
    }
    DeleteObject(onWhite.bitmap);
    return onBlack.bitmap;
}

void ImageList::Draw(HDC dc, int index, int x, int y, bool enabled) const {
    if (index < 0 || index >= Count()) return;
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = list_;
    params.i = index;
    params.hdcDst = dc;
    params.x = x;
    params.y = y;
    params.rgbBk = CLR_NONE;
    params.rgbFg = CLR_NONE;
    params.fStyle = ILD_TRANSPARENT;
    params.fState = enabled ? ILS_NORMAL : ILS_SATURATE;
    ImageList_DrawIndirect(&params);
}

// --- Image control

void Image::Create(Window& parent, const ImageParams& params) {
    images_ = params.images;
    index_ = params.imageIndex;
    center_ = params.center;
    CreateControl(parent, OwnWindowClass(L"SuiteImage"), 0, 0, L"", PlacementOf(params), false);
}

void Image::SetImage(const ImageList* images, int index) {
    images_ = images;
    index_ = index;
    InvalidateRect(Handle(), nullptr, TRUE);
}

void Image::Paint(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    Form* form = OwnerForm();
    FillRect(dc, &client, form ? form->FaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
    if (!images_ || index_ < 0) return;
    const int size = images_->Size();
    const int x = center_ ? (client.right - size) / 2 : 0, y = center_ ? (client.bottom - size) / 2 : 0;
    images_->Draw(dc, index_, x, y, Enabled());
}

bool Image::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    return HandlePaintMessage(msg, wp, result, [this](HDC dc) { Paint(dc); });
}

}  // namespace ui
