/*
 * Helpers that keep windows on the screen, convert positions and sizes, measure text and list code
 * pages. SetFormPosition and FitFormIntoMonitorWorkArea both go through FitIntoMonitorWorkArea,
 * which finds the monitor and leaves the arithmetic to FitRectIntoWorkArea. Text widths come from
 * LineWidth on a device context; the functions for multi-line text split it at CR LF first.
 * GetCodePageList collects its entries through a callback and a file-level pointer, so two
 * enumerations must not overlap.
 */
#include "suite/core/ui/WinUtils.h"

#include <algorithm>

#include "platform/runtime/Exceptions.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/look/Scale.h"

std::wstring SafeFormat(std::wstring_view fmt, std::initializer_list<rtl::FormatArg> args) {
    try {
        return rtl::Format(fmt, args);
    } catch (const rtl::Exception&) {
        // Arguments that do not fit the format cause no exception; the raw format text is
        // returned, so a message can still be shown.
        return L"Format error: " + std::wstring(fmt);
    }
}

// --- Placement

void FitRectIntoWorkArea(int& x, int& y, int w, int h, const RECT& workArea, int dpi) {
    auto s = [dpi](int n) { return MulDiv(n, dpi, 96); };
    // With a work area from 0 to 1920, a width of 400 and 96 DPI, x = 1800 would end at 2200 and
    // becomes 1920 - 400 - 20 = 1500. A window that just touches the edge stays.
    if (x + w > workArea.right) x = workArea.right - w - s(20);
    // Tested after the right edge, so a window wider than the work area ends up with its left side
    // visible.
    if (x < workArea.left) x = workArea.left + s(20);
    if (y + h > workArea.bottom) y = workArea.bottom - h - s(30);
    if (y < workArea.top) y = workArea.top + s(20);
}

void FitIntoMonitorWorkArea(int& x, int& y, int w, int h) {
    // The top left corner alone picks the monitor; a point outside every screen takes the nearest
    // one.
    HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{sizeof(info), {}, {}, 0};
    if (!GetMonitorInfoW(monitor, &info)) return;
    FitRectIntoWorkArea(x, y, w, h, info.rcWork, ui::DpiOfMonitor(monitor));
}

void FitFormIntoMonitorWorkArea(ui::Form& form) {
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    int x = r.left, y = r.top;
    FitIntoMonitorWorkArea(x, y, r.right - r.left, r.bottom - r.top);
    form.SetLeftTop(x, y);
}

POINT KeepRectInWorkArea(const RECT& workArea, int margin, const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    POINT at{rect.right > workArea.right ? workArea.right - width - margin : rect.left,
             rect.bottom > workArea.bottom ? workArea.bottom - height - margin : rect.top};
    // Unlike FitRectIntoWorkArea, this also moves a rectangle lying exactly on the left or top
    // edge in by the margin.
    if (at.x <= workArea.left) at.x = workArea.left + margin;
    if (at.y <= workArea.top) at.y = workArea.top + margin;
    return at;
}

POINT KeepRectOnMonitor(HMONITOR monitor, const RECT& rect) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Without monitor data the rectangle's own position is returned unchanged.
    if (!GetMonitorInfoW(monitor, &info)) return {rect.left, rect.top};
    return KeepRectInWorkArea(info.rcWork, ui::ScaleValue(50, ui::DpiOfMonitor(monitor)), rect);
}

void SetFormPosition(ui::Form& form, POINT pos, bool above) {
    // The two special points are markers, not coordinates, so they are recognised before any
    // arithmetic.
    if (pos.x == CenterOnScreenPos.x && pos.y == CenterOnScreenPos.y) {
        form.SetPosition(ui::Position::ScreenCenter);
        return;
    }
    if (pos.x == CenterOnMainFormPos.x && pos.y == CenterOnMainFormPos.y) {
        form.SetPosition(ui::Position::MainFormCenter);
        return;
    }
    form.SetPosition(ui::Position::Designed);
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A negative coordinate keeps the form's present one, separately for x and y.
    int x = pos.x < 0 ? r.left : pos.x;
    int y = pos.y < 0 ? r.top : pos.y;
    // With `above`, pos.y is where the form's bottom edge goes: y = 500 and a height of 200 give a
    // top of 300, before fitting to the work area.
    if (above) y -= h;
    FitIntoMonitorWorkArea(x, y, w, h);
    form.SetLeftTop(x, y);
}

POINT GetCursorPoint() {
    // Stays at (0, 0) if the cursor position cannot be read.
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

POINT GetCursorPointOffset(POINT offset) {
    POINT p = GetCursorPoint();
    return POINT{p.x + offset.x, p.y + offset.y};
}

// --- Screen corners

namespace {

POINT ScreenCorner(const ui::Window& control, bool right, bool bottom, POINT offset) {
    const RECT r = control.BoundsRect();
    POINT p{right ? r.right : r.left, bottom ? r.bottom : r.top};
    HWND parent = GetParent(control.Handle());
    // A child's bounds count from its parent's client area and need converting. GetParent also
    // returns the owner of a popup window, whose bounds are in screen coordinates already, hence
    // the WS_CHILD test.
    if (parent && (GetWindowLongW(control.Handle(), GWL_STYLE) & WS_CHILD)) ClientToScreen(parent, &p);
    return POINT{p.x + offset.x, p.y + offset.y};
}

}  // namespace

POINT GetScreenTopLeftOffset(const ui::Window& c, POINT o) { return ScreenCorner(c, false, false, o); }
POINT GetScreenTopLeft(const ui::Window& c) { return ScreenCorner(c, false, false, {0, 0}); }
POINT GetScreenBottomLeftOffset(const ui::Window& c, POINT o) { return ScreenCorner(c, false, true, o); }
POINT GetScreenBottomLeft(const ui::Window& c) { return ScreenCorner(c, false, true, {0, 0}); }
POINT GetScreenBottomLeftXY(const ui::Window& c, int dx, int dy) { return ScreenCorner(c, false, true, {dx, dy}); }
POINT GetScreenTopRightOffset(const ui::Window& c, POINT o) { return ScreenCorner(c, true, false, o); }
POINT GetScreenTopRight(const ui::Window& c) { return ScreenCorner(c, true, false, {0, 0}); }
POINT GetScreenBottomRightOffset(const ui::Window& c, POINT o) { return ScreenCorner(c, true, true, o); }
POINT GetScreenBottomRight(const ui::Window& c) { return ScreenCorner(c, true, true, {0, 0}); }

// --- DPI

int ScaleToFormDpi(int value, const ui::Window& form) { return MulDiv(value, form.Dpi(), 96); }
int ScaleToMonitorDpi(int value, HMONITOR monitor) { return MulDiv(value, ui::DpiOfMonitor(monitor), 96); }
// For values laid out at another DPI: 30 at a base of 120 becomes 36 on a form at 144. `baseDpi`
// must not be 0, for which MulDiv returns -1.
int ScaleToFormDpiFrom(int value, int baseDpi, const ui::Window& form) { return MulDiv(value, form.Dpi(), baseDpi); }

void ScaleComboItemHeights(ui::Window& parent, int oldDpi, int newDpi) {
    // The height is scaled from its current value, so this must run just once per DPI change: 16
    // goes from 96 to 144 DPI as 24, and a second call would make it 36.
    if (oldDpi == newDpi || oldDpi <= 0) return;
    for (ui::Window* child : parent.Children()) {
        if (auto* combo = dynamic_cast<ui::ComboBox*>(child); combo && combo->IsOwnerDrawn())
            combo->SetItemHeight(MulDiv(combo->ItemHeight(), newDpi, oldDpi));
        // Goes down into every child, since a combo box may sit inside a panel.
        ScaleComboItemHeights(*child, oldDpi, newDpi);
    }
}

// --- Text measuring

namespace {

// Gives at least one line, even for an empty text, and an empty last line after a closing CR LF. A
// lone LF does not split.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 2;
    }
}

int LineWidth(HDC dc, const std::wstring& line) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    return size.cx;
}

// A memory DC with `font` selected, for measuring.
class MeasureDC {
public:
    explicit MeasureDC(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        // A null font falls back to the stock GUI font. The caller keeps ownership of `font`.
        old_ = SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~MeasureDC() {
        // The former font goes back in before the DC is deleted, so the caller's font is no longer
        // selected and may be deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    // A copy would delete the same DC twice.
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

// Measures the text as a single line; for text with line breaks use GetMaxLineWidth.
int GetTextWidth(const std::wstring& text, HFONT font) {
    MeasureDC dc(font);
    return LineWidth(dc.Get(), text);
}

int GetCanvasMaxLineWidth(HDC dc, const std::wstring& text) {
    int widest = 0;
    for (const auto& line : SplitLines(text)) widest = std::max(widest, LineWidth(dc, line));
    return widest;
}

int GetMaxLineWidth(const std::wstring& text, HFONT font) {
    MeasureDC dc(font);
    return GetCanvasMaxLineWidth(dc.Get(), text);
}

int GetMaxStringsWidth(const std::vector<std::wstring>& strings, HFONT font) {
    // One DC serves all strings. Each string counts as one line and is not split; an empty vector
    // gives 0.
    MeasureDC dc(font);
    int widest = 0;
    for (const auto& s : strings) widest = std::max(widest, LineWidth(dc.Get(), s));
    return widest;
}

int CountTextLines(const std::wstring& text) {
    int lines = 1;
    // Counts as SplitLines does: "a", CR LF, "b" is 2 lines and an empty text is 1.
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
    return lines;
}

SIZE GetTextExtent(const std::wstring& text, HFONT font) {
    MeasureDC dc(font);
    SIZE x{0, 0};
    GetTextExtentPoint32W(dc.Get(), L"X", 1, &x);
    // The height is that of an "X" times the number of lines, so an empty text has width 0 but
    // still the height of one line.
    return SIZE{GetCanvasMaxLineWidth(dc.Get(), text), CountTextLines(text) * x.cy};
}

// --- Form layout

void SetReadOnlyTabStops(ui::Window& parent, bool tabStop) {
    for (ui::Window* child : parent.Children()) {
        HWND hwnd = child->Handle();
        wchar_t cls[32] = L"";
        GetClassNameW(hwnd, cls, 32);
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        const bool isStatic = _wcsicmp(cls, L"Static") == 0;
        const bool isReadOnlyEdit = _wcsicmp(cls, L"Edit") == 0 && (style & ES_READONLY);
        // Only the tab stop bit changes, and only on labels and read-only edits; other controls
        // keep their style, but their children are still visited.
        if (isStatic || isReadOnlyEdit)
            SetWindowLongW(hwnd, GWL_STYLE, tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
        SetReadOnlyTabStops(*child, tabStop);
    }
}

void FitClientWidthToControl(ui::Form& form, const ui::Window& control, int margin) {
    // A control at 100 with a width of 200 and a margin of 8 gives a client width of 308. The
    // margin is used as passed, without DPI scaling.
    form.SetClientWidth(control.Left() + control.Width() + margin);
}

// --- Code pages

namespace {

// EnumSystemCodePagesW gives no context to its callback; the list lives here while one
// enumeration runs (main thread only).
rtl::StringList<unsigned>* enumList = nullptr;

std::wstring CodePageName(const wchar_t* nameField) {
    std::wstring name = nameField;
    const size_t blank = name.find(L' ');
    // Drops the leading number: "1252  (ANSI - Latin I)" becomes "(ANSI - Latin I)" after
    // trimming, and "ANSI - Latin I" once the outer brackets are gone.
    name = blank == std::wstring::npos ? std::wstring() : name.substr(blank + 1);
    const size_t first = name.find_first_not_of(L" \t");
    const size_t last = name.find_last_not_of(L" \t");
    name = first == std::wstring::npos ? std::wstring() : name.substr(first, last - first + 1);
    while (!name.empty() && name.back() == L')') name.pop_back();
    while (!name.empty() && name.front() == L'(') name.erase(0, 1);
    // Wine names some code pages by their number alone; an empty name would sort before the
    // caller's first entry, so the number stands in for it.
    return name.empty() ? std::wstring(nameField) : name;
}

BOOL CALLBACK AddCodePage(LPWSTR text) {
    const unsigned number = static_cast<unsigned>(wcstoul(text, nullptr, 10));
    CPINFOEXW info{};
    // CP_SUPPORTED also lists code pages that are not installed; IsValidCodePage leaves those out.
    // An entry reads "ANSI - Latin I - (1252)" and carries its number as the object.
    if (number != 0 && IsValidCodePage(number) && GetCPInfoExW(number, 0, &info))
        enumList->Add(CodePageName(info.CodePageName) + L" - (" + std::to_wstring(number) + L")", number);
    // TRUE keeps the enumeration going, also after a code page that was passed over.
    return TRUE;
}

}  // namespace

bool GetCodePageList(rtl::StringList<unsigned>& list, const std::wstring& firstEntry) {
    rtl::StringList<unsigned> temp(true, rtl::Duplicates::Accept);
    // The leading blank sorts this entry ahead of the code page names; its number is 0, which no
    // real entry has.
    if (!firstEntry.empty()) temp.Add(L" " + firstEntry, 0);
    enumList = &temp;
    const bool ok = EnumSystemCodePagesW(AddCodePage, CP_SUPPORTED) != FALSE;
    // `temp` is local, so the pointer must not outlast the enumeration.
    enumList = nullptr;
    if (!ok) return false;
    // The caller's list is emptied only after success; on failure it keeps its old entries.
    list.Clear();
    for (const auto& item : temp.Items()) list.Add(item.text, item.object);
    return true;
}
