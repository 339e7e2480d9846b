#include "platform/ui/controls/Images.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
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
        bitmap.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
        if (!bitmap) bits = nullptr;
    }
    w32::Bitmap bitmap;
    std::uint32_t* bits = nullptr;
};

void PaintOn(const PicturePainter& painter, Dib& dib, int size, COLORREF background) {
    w32::MemoryDC dc(nullptr);
    w32::SelectObjectScope select(dc.Get(), dib.bitmap.Get());
    RECT r{0, 0, size, size};
    w32::Brush brush(CreateSolidBrush(background));
    FillRect(dc.Get(), &r, brush.Get());
    painter(dc.Get(), size);
    GdiFlush();
}

// The picture as premultiplied 0xAARRGGBB pixels. GDI leaves alpha alone, so it is drawn on black
// and on white: where they differ the picture is transparent (alpha = 255 - (white - black)), and
// the colour comes premultiplied from the black drawing. Empty when no bitmap can be made.
std::vector<std::uint32_t> PicturePixels(const PicturePainter& painter, int size) {
    Dib onBlack(size), onWhite(size);
    if (!onBlack.bits || !onWhite.bits) return {};
    PaintOn(painter, onBlack, size, RGB(0, 0, 0));
    PaintOn(painter, onWhite, size, RGB(255, 255, 255));
    const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
    std::vector<std::uint32_t> pixels(onBlack.bits, onBlack.bits + count);
    for (size_t i = 0; i < count; ++i) {
        const int diff = static_cast<int>(onWhite.bits[i] & 0xFF) - static_cast<int>(pixels[i] & 0xFF);
        const std::uint32_t alpha = static_cast<std::uint32_t>(255 - std::clamp(diff, 0, 255));
        pixels[i] = (pixels[i] & 0x00FFFFFF) | (alpha << 24);
    }
    return pixels;
}

// The pixels that border the face: each one the face shows through (alpha below 255), and each
// opaque one joined through pixels of its very colour to one beside such a pixel or the edge.
// Marks inside the picture, drawn on its own fills, do not.
std::vector<bool> BordersFace(const std::vector<std::uint32_t>& pixels, int size) {
    std::vector<bool> borders(pixels.size(), false);
    if (pixels.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return borders;
    const auto opaque = [&](int x, int y) { return (pixels[static_cast<size_t>(y * size + x)] >> 24) == 255; };
    std::vector<POINT> todo;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool touches = !opaque(x, y) || x == 0 || y == 0 || x == size - 1 || y == size - 1 ||
                                 !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1);
            if (!touches) continue;
            borders[static_cast<size_t>(y * size + x)] = true;
            if (opaque(x, y)) todo.push_back({x, y});
        }
    while (!todo.empty()) {
        const POINT at = todo.back();
        todo.pop_back();
        const std::uint32_t colour = pixels[static_cast<size_t>(at.y * size + at.x)];
        for (const POINT next : {POINT{at.x - 1, at.y}, POINT{at.x + 1, at.y}, POINT{at.x, at.y - 1}, POINT{at.x, at.y + 1}}) {
            if (next.x < 0 || next.y < 0 || next.x >= size || next.y >= size) continue;
            const size_t i = static_cast<size_t>(next.y * size + next.x);
            if (borders[i] || pixels[i] != colour) continue;
            borders[i] = true;
            todo.push_back(next);
        }
    }
    return borders;
}

// The colours that cover more than a quarter of the picture: the ground of a sign (the disc of an
// information or error sign), which its own mark is read on; lifting it would lose the mark.
std::vector<COLORREF> GroundColours(const std::vector<std::uint32_t>& pixels) {
    std::map<std::uint32_t, size_t> counts;
    for (std::uint32_t px : pixels)
        if ((px >> 24) == 255) ++counts[px];
    std::vector<COLORREF> grounds;
    for (const auto& [px, count] : counts)
        if (count * 4 > pixels.size()) grounds.push_back(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
    return grounds;
}

// What of a picture decides how the dark style recolours it; the same for its enabled and its
// disabled look, so it is found once.
struct GlyphShape {
    std::vector<bool> borders;      // BordersFace
    std::vector<COLORREF> grounds;  // GroundColours
};

GlyphShape ShapeOf(const std::vector<std::uint32_t>& pixels, int size) { return {BordersFace(pixels, size), GroundColours(pixels)}; }

// Each pixel's own colour (not premultiplied) taken through DarkStyleGlyphColor, its alpha kept.
std::vector<std::uint32_t> DarkStylePixels(std::vector<std::uint32_t> pixels, const GlyphShape& shape, bool enabled) {
    const std::vector<bool>& borders = shape.borders;
    const std::vector<COLORREF>& grounds = shape.grounds;
    std::map<std::pair<COLORREF, bool>, COLORREF> mapped;
    for (size_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t& px = pixels[i];
        const std::uint32_t alpha = px >> 24;
        if (alpha == 0) continue;
        const auto own = [&](int shift) { return std::min<std::uint32_t>(255, ((px >> shift) & 0xFF) * 255 / alpha); };
        const COLORREF colour = RGB(own(16), own(8), own(0));
        // A smoothed edge of the ground goes with it: its colour comes back only as near as its
        // alpha lets it.
        const int slack = static_cast<int>(255 / alpha) + 2;
        const bool ground = std::any_of(grounds.begin(), grounds.end(), [&](COLORREF g) {
            return std::abs(GetRValue(g) - GetRValue(colour)) <= slack && std::abs(GetGValue(g) - GetGValue(colour)) <= slack &&
                   std::abs(GetBValue(g) - GetBValue(colour)) <= slack;
        });
        const bool bordersFace = borders[i] && !ground;
        auto [at, added] = mapped.try_emplace({colour, bordersFace}, 0);
        if (added) at->second = DarkStyleGlyphColor(colour, enabled, bordersFace);
        const auto pre = [&](BYTE v) { return static_cast<std::uint32_t>(v) * alpha / 255; };
        px = (alpha << 24) | (pre(GetRValue(at->second)) << 16) | (pre(GetGValue(at->second)) << 8) |
             pre(GetBValue(at->second));
    }
    return pixels;
}

w32::Bitmap BitmapOf(const std::vector<std::uint32_t>& pixels, int size) {
    Dib dib(size);
    if (dib.bits && pixels.size() == static_cast<size_t>(size) * static_cast<size_t>(size))
        std::copy(pixels.begin(), pixels.end(), dib.bits);
    return std::move(dib.bitmap);
}

// Adds (index -1) or replaces a picture.
void PutBitmap(HIMAGELIST list, int index, const w32::Bitmap& bitmap) {
    if (index < 0)
        ImageList_Add(list, bitmap.Get(), nullptr);
    else
        ImageList_Replace(list, index, bitmap.Get(), nullptr);
}

// Every image list that exists, so a style switch reaches them all.
std::mutex registryLock;
std::vector<ImageList*>& Registry() {
    static std::vector<ImageList*> lists;
    return lists;
}

}  // namespace

ImageList::ImageList(int size96, int dpi) : size96_(size96), size_(MulDiv(size96, dpi, 96)) {
    Rebuild();
    std::lock_guard<std::mutex> hold(registryLock);
    Registry().push_back(this);
}

ImageList::~ImageList() {
    {
        std::lock_guard<std::mutex> hold(registryLock);
        std::erase(Registry(), this);
    }
    if (list_) ImageList_Destroy(list_);
    if (disabledList_) ImageList_Destroy(disabledList_);
}

int ImageList::Add(const std::wstring& name, PicturePainter painter) {
    entries_.push_back({name, std::move(painter)});
    Put(-1, entries_.back().painter, true);
    return Count() - 1;
}

bool ImageList::Replace(const std::wstring& name, PicturePainter painter) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    entries_[static_cast<size_t>(index)].painter = std::move(painter);
    Put(index, entries_[static_cast<size_t>(index)].painter, false);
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
    if (disabledList_) ImageList_Destroy(disabledList_);
    dark_ = IsDarkStyle();
    const int count = static_cast<int>(entries_.size());
    list_ = ImageList_Create(size_, size_, ILC_COLOR32, count, 4);
    disabledList_ = dark_ ? ImageList_Create(size_, size_, ILC_COLOR32, count, 4) : nullptr;
    for (const auto& entry : entries_) Put(-1, entry.painter, true);
}

void ImageList::Restyle() {
    if (dark_ == IsDarkStyle()) return;
    dark_ = IsDarkStyle();
    if (disabledList_) ImageList_Destroy(disabledList_);
    disabledList_ = dark_ ? ImageList_Create(size_, size_, ILC_COLOR32, Count(), 4) : nullptr;
    for (int i = 0; i < Count(); ++i) Put(i, entries_[static_cast<size_t>(i)].painter, true);
}

void ImageList::Put(int index, const PicturePainter& painter, bool newDisabledList) {
    std::vector<std::uint32_t> pixels = PicturePixels(painter, size_);
    if (!dark_) {
        PutBitmap(list_, index, BitmapOf(pixels, size_));
        return;
    }
    const GlyphShape shape = ShapeOf(pixels, size_);
    PutBitmap(list_, index, BitmapOf(DarkStylePixels(pixels, shape, true), size_));
    PutBitmap(disabledList_, newDisabledList ? -1 : index, BitmapOf(DarkStylePixels(std::move(pixels), shape, false), size_));
}

void ImageList::RestyleAll() {
    std::lock_guard<std::mutex> hold(registryLock);
    for (ImageList* list : Registry()) list->Restyle();
}

void ImageList::Draw(HDC dc, int index, int x, int y, bool enabled) const {
    if (index < 0 || index >= Count()) return;
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = enabled || !disabledList_ ? list_ : disabledList_;
    params.i = index;
    params.hdcDst = dc;
    params.x = x;
    params.y = y;
    params.rgbBk = CLR_NONE;
    params.rgbFg = CLR_NONE;
    params.fStyle = ILD_TRANSPARENT;
    // The dark style's disabled pictures are greyed already.
    params.fState = enabled || disabledList_ ? ILS_NORMAL : ILS_SATURATE;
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
