/*
 * Turns font descriptions into GDI fonts and measures text with them. Both measuring functions
 * work on a memory DC of their own, so they need no window; a null font stands for the stock GUI
 * font, and without a DC the size is zero.
 */
#include "platform/ui/look/Font.h"

namespace ui {

w32::Font MakeFont(const FontSpec& spec, int dpi) {
    LOGFONTW lf{};
    // Negative asks for the character height without internal leading: 8 points at 96 DPI give
    // -MulDiv(8, 96, 72) = -11.
    lf.lfHeight = -MulDiv(spec.points, dpi, 72);
    lf.lfWeight = (spec.style & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (spec.style & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (spec.style & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (spec.style & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    // Cuts a name longer than 31 characters, leaving room for the terminator.
    lstrcpynW(lf.lfFaceName, spec.name.c_str(), LF_FACESIZE);
    return w32::Font(CreateFontIndirectW(&lf));
}

SIZE MeasureText(HFONT font, const std::wstring& text) {
    SIZE size{0, 0};
    w32::MemoryDC dc(nullptr);
    if (!dc.Get()) return size;
    w32::SelectObjectScope select(dc.Get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

SIZE MeasureWrappedText(HFONT font, const std::wstring& text, int width) {
    w32::MemoryDC dc(nullptr);
    if (!dc.Get()) return SIZE{0, 0};
    w32::SelectObjectScope select(dc.Get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, width, 0};
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace ui
