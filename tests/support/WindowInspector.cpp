#include "tests/support/WindowInspector.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "platform/win32/Handles.h"
#include "suite/core/ui/MissingIconChannel.h"
#include "tests/support/ControlMemory.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspectorRules.h"

namespace test {
namespace {

using inspector::IsClass;
using inspector::StyleOf;

int DpiOf(HWND hwnd) {
    const UINT dpi = GetDpiForWindow(hwnd);
    return dpi ? static_cast<int>(dpi) : 96;
}

int Scaled(int px96, int dpi) { return MulDiv(px96, dpi, 96); }

bool OfThisProcess(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == GetCurrentProcessId();
}

// Windows of these classes draw their own parts as child windows (the edit of a combo box, the
// header of a list view): those parts are the control's business, not the form's.
bool HasOwnParts(HWND hwnd) {
    static const wchar_t* const kinds[] = {L"ComboBox",        L"ComboBoxEx32", L"SysListView32", L"SysTreeView32",
                                           L"ListBox",         L"Edit",         L"msctls_updown32", L"SysHeader32",
                                           L"SysDateTimePick32", L"SysMonthCal32", L"ToolbarWindow32", L"ReBarWindow32",
                                           L"msctls_statusbar32", L"ScrollBar",  L"RichEdit20W",     L"RICHEDIT50W"};
    const std::wstring cls = ClassOf(hwnd);
    for (const wchar_t* kind : kinds)
        if (_wcsicmp(cls.c_str(), kind) == 0) return true;
    return false;
}

std::vector<HWND> VisibleChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        if (r.right > r.left && r.bottom > r.top) children.push_back(child);
    }
    return children;
}

bool Holds(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::wstring RectText(const RECT& r) {
    return L"(" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L")-(" + std::to_wstring(r.right) + L"," +
           std::to_wstring(r.bottom) + L")";
}

bool Blank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
}

enum class CaptionKind { None, Label, WrappedLabel, Push, Check, Group, Tab };

CaptionKind CaptionKindOf(HWND hwnd) {
    const LONG style = StyleOf(hwnd);
    if (IsClass(hwnd, L"Static")) {
        if (style & SS_ELLIPSISMASK) return CaptionKind::None;  // shortened on purpose
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT: return CaptionKind::WrappedLabel;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: return CaptionKind::Label;
        default: return CaptionKind::None;
        }
    }
    if (IsClass(hwnd, L"Button")) {
        if (style & BS_PUSHLIKE) return CaptionKind::Push;
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return CaptionKind::Check;
        case BS_GROUPBOX: return CaptionKind::Group;
        default: return CaptionKind::Push;
        }
    }
    if (IsClass(hwnd, L"SuiteSpeedButton")) return CaptionKind::Push;
    if (IsClass(hwnd, WC_TABCONTROLW)) return CaptionKind::Tab;
    return CaptionKind::None;
}

// A group box, a panel, a page control or a drawn frame: windows that are there to hold
// controls, which may lie inside them as their children or as their siblings.
bool HoldsControls(HWND hwnd) {
    const LONG style = StyleOf(hwnd);
    if (IsClass(hwnd, L"Button")) return (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (IsClass(hwnd, L"Static")) {
        const LONG type = style & SS_TYPEMASK;
        return (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME);
    }
    return IsClass(hwnd, L"SuitePanel") || IsClass(hwnd, WC_TABCONTROLW);
}

// The size `text` takes in the control's own font: as it is, or wrapped at `wrapWidth`.
SIZE Measure(HWND control, const std::wstring& text, int wrapWidth, bool noPrefix) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // The font of a control of another process cannot be had here (Wine answers no font, or
    // one this process cannot use), and a DC falls back to the wide system font: such a control
    // is measured with the font the suite's forms draw with, Tahoma 8 pt at the control's DPI.
    LOGFONTW described{};
    w32::Font standIn;
    if (!OfThisProcess(control) && (!font || GetObjectW(font, sizeof(described), &described) == 0)) {
        standIn.Reset(CreateFontW(-MulDiv(8, DpiOf(control), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
        font = standIn.Get();
    }
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (noPrefix ? DT_NOPREFIX : 0);
    // Without wrapping a text still breaks at its own line ends.
    if (wrapWidth > 0)
        flags |= DT_WORDBREAK;
    else if (text.find(L'\n') == std::wstring::npos)
        flags |= DT_SINGLELINE;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

std::wstring SizeText(SIZE need, SIZE room) {
    return L"needs " + std::to_wstring(need.cx) + L" x " + std::to_wstring(need.cy) + L", has " +
           std::to_wstring(room.cx) + L" x " + std::to_wstring(room.cy);
}

// Why the control's caption does not fit, or nothing. The margins are those Windows' own
// drawing leaves: a push button's edge, a check box's box and gap, a group box's indent.
std::optional<std::wstring> CaptionProblem(HWND control) {
    const CaptionKind kind = CaptionKindOf(control);
    if (kind == CaptionKind::None) return std::nullopt;
    const int dpi = DpiOf(control);
    RECT client{};
    GetClientRect(control, &client);
    const LONG style = StyleOf(control);
    if (kind == CaptionKind::Tab) {
        // A tab control sizes each tab to its text with the font it draws in; only tabs of one
        // fixed width can cut a text.
        if (!(style & TCS_FIXEDWIDTH)) return std::nullopt;
        const int count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count && i < 64; ++i) {
            // The tab control may belong to another process: its answers go through memory there.
            LRESULT got = 0;
            const std::wstring text = test::ControlItemText<TCITEMW>(
                control, TCM_GETITEMW, static_cast<WPARAM>(i),
                [](TCITEMW& item, wchar_t* buffer, int chars) {
                    item.mask = TCIF_TEXT;
                    item.pszText = buffer;
                    item.cchTextMax = chars;
                },
                &got);
            RECT r{};
            if (!got || !test::ControlRect(control, TCM_GETITEMRECT, static_cast<WPARAM>(i), {}, r)) continue;
            const SIZE need = Measure(control, text, 0, false);
            const SIZE room{r.right - r.left - 2 * Scaled(3, dpi), r.bottom - r.top};
            if (need.cx > room.cx || need.cy > room.cy)
                return L"tab \"" + text + L"\" " + SizeText(need, room);
        }
        return std::nullopt;
    }
    const std::wstring text = WindowText(control);
    if (Blank(text)) return std::nullopt;
    // The suite's drawn buttons place a glyph beside their caption, in room only they know: they
    // keep how far the caption ran into their frame ("SuiteCaptionOverflow", plus one).
    if (kind == CaptionKind::Push && IsClass(control, L"Button") && (style & BS_TYPEMASK) == BS_OWNERDRAW) {
        const auto overflow = reinterpret_cast<INT_PTR>(GetPropW(control, L"SuiteCaptionOverflow"));
        if (overflow > 1)
            return L"\"" + text + L"\" runs " + std::to_wstring(overflow - 1) + L" px into the button's frame beside its glyph";
        if (overflow == 1) return std::nullopt;
    }
    SIZE room{client.right, client.bottom};
    bool wrap = false;
    bool noPrefix = false;
    switch (kind) {
    case CaptionKind::Label:
        noPrefix = (style & SS_NOPREFIX) != 0;
        break;
    case CaptionKind::WrappedLabel:
        noPrefix = (style & SS_NOPREFIX) != 0;
        wrap = true;
        break;
    case CaptionKind::Push:
        room.cx -= 2 * Scaled(3, dpi);
        room.cy -= 2;
        wrap = (style & BS_MULTILINE) != 0;
        break;
    case CaptionKind::Check:
        room.cx -= Scaled(17, dpi);
        wrap = (style & BS_MULTILINE) != 0;
        break;
    case CaptionKind::Group:
        room.cx -= Scaled(10, dpi);
        break;
    default: break;
    }
    if (room.cx <= 0) return L"no room at all for \"" + text + L"\"";
    const SIZE need = Measure(control, text, wrap ? room.cx : 0, noPrefix);
    // A group box's caption sits on its frame: only its width counts.
    if (need.cx > room.cx || (kind != CaptionKind::Group && need.cy > room.cy))
        return L"\"" + text + L"\" " + SizeText(need, room);
    return std::nullopt;
}

// Entries read from a list are bounded: a list of thousands says no more than its first ones.
constexpr int kMaxListEntries = 500;
constexpr int kMaxEntryLength = 1024;

std::wstring EntryProblem(const std::wstring& where, const std::wstring& text, int need, int room) {
    return where + L"\"" + text + L"\" needs " + std::to_wstring(need) + L", has " + std::to_wstring(room);
}

// A list box scrolls sideways only when it has the bar and an extent wider than its client
// area; a multi-column list scrolls by whole columns, so its entries must fit their column.
std::optional<std::wstring> ListBoxProblem(HWND list) {
    const LONG style = StyleOf(list);
    if ((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS)) return std::nullopt;
    RECT client{};
    GetClientRect(list, &client);
    if (!(style & LBS_MULTICOLUMN) && (style & WS_HSCROLL) &&
        SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0) > client.right)
        return std::nullopt;
    const int count = static_cast<int>(std::min<LRESULT>(SendMessageW(list, LB_GETCOUNT, 0, 0), kMaxListEntries));
    // The list draws each entry a pixel or two in from its item's left edge.
    const int margin = Scaled(2, DpiOf(list));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0 || length > kMaxEntryLength) continue;
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        RECT item{};
        if (got == LB_ERR || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            continue;
        text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
        const int need = Measure(list, text, 0, true).cx;
        const int room = item.right - item.left - 2 * margin;
        if (need > room) return EntryProblem(L"entry ", text, need, room);
    }
    return std::nullopt;
}

// The columns of a list view in report view, of this process or another: the first entry each
// column cuts, by the column's number (from 1).
std::vector<std::pair<int, std::wstring>> ListViewProblems(HWND list) {
    std::vector<std::pair<int, std::wstring>> problems;
    if ((StyleOf(list) & LVS_TYPEMASK) != LVS_REPORT) return problems;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? std::min(static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)), 64) : 0;
    const int count = static_cast<int>(std::min<LRESULT>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kMaxListEntries));
    // The space a list view leaves on either side of a column's text.
    const int padding = Scaled(6, DpiOf(list));
    for (int c = 0; c < columns; ++c) {
        for (int i = 0; i < count; ++i) {
            const std::wstring text = test::ControlItemText<LVITEMW>(
                list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                [c](LVITEMW& item, wchar_t* buffer, int chars) {
                    item.iSubItem = c;
                    item.pszText = buffer;
                    item.cchTextMax = chars;
                },
                nullptr, kMaxEntryLength + 1);
            if (Blank(text)) continue;
            // The label's part of the cell: column 0 also holds the entry's picture.
            RECT label{};
            const bool placed =
                c == 0 ? test::ControlRect(list, LVM_GETITEMRECT, static_cast<WPARAM>(i), {LVIR_LABEL, 0, 0, 0}, label)
                       : test::ControlRect(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), {LVIR_BOUNDS, c, 0, 0}, label);
            if (!placed) continue;
            const int need = Measure(list, text, 0, true).cx;
            const int room = label.right - label.left - 2 * padding;
            if (need > room) {
                problems.emplace_back(c + 1, EntryProblem(L"entry ", text, need, room));
                break;
            }
        }
    }
    return problems;
}

// A combo box of the simple style shows its entries in a list below its edit field: made as
// high as a drop-down field, it has no room for that list and no arrow, so its entries are out
// of reach.
std::optional<std::wstring> SimpleComboProblem(HWND combo) {
    if ((StyleOf(combo) & 3) != CBS_SIMPLE) return std::nullopt;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (count <= 0) return std::nullopt;
    HWND list = FindWindowExW(combo, nullptr, L"ComboLBox", nullptr);
    RECT r{};
    if (list && (GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE)) GetWindowRect(list, &r);
    const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    if (r.bottom - r.top >= itemHeight) return std::nullopt;
    return L"a simple combo box with no room for its list: its " + std::to_wstring(count) +
           L" entries cannot be seen and it has no arrow";
}

std::optional<std::wstring> ItemProblem(HWND control) {
    if (IsClass(control, L"ComboBox")) return SimpleComboProblem(control);
    if (IsClass(control, L"ListBox")) return ListBoxProblem(control);
    return std::nullopt;
}

// The control's rectangle in the coordinates of the form's window, cut to what its ancestors
// and the screen leave visible.
RECT VisibleRectIn(HWND control, HWND top) {
    RECT r{};
    GetWindowRect(control, &r);
    for (HWND up = GetParent(control); up && up != GetParent(top); up = GetParent(up)) {
        RECT client{};
        GetClientRect(up, &client);
        MapWindowPoints(up, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
        IntersectRect(&r, &r, &client);
        if (up == top) break;
    }
    RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    IntersectRect(&r, &r, &screen);
    RECT window{};
    GetWindowRect(top, &window);
    OffsetRect(&r, -window.left, -window.top);
    return r;
}

// The nearest visible sibling above `control` in the drawing order that reaches over it: what
// most likely paints over it.
std::wstring SiblingAbove(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    for (HWND above = GetWindow(control, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        RECT a{}, common{};
        GetWindowRect(above, &a);
        if ((StyleOf(above) & WS_VISIBLE) && IntersectRect(&common, &a, &r)) return L" (under " + DescribeControl(above) + L")";
    }
    return {};
}

std::wstring ColorText(COLORREF c) {
    wchar_t text[16];
    swprintf(text, 16, L"#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A button that shows a picture and no text (the suite's drawn buttons, its speed buttons).
bool IsGlyphButton(HWND control) {
    const bool drawn = (IsClass(control, L"Button") && (StyleOf(control) & BS_TYPEMASK) == BS_OWNERDRAW) ||
                       IsClass(control, L"SuiteSpeedButton");
    return drawn && Blank(WindowText(control));
}

bool ShowsText(HWND control) {
    const CaptionKind kind = CaptionKindOf(control);
    if (kind == CaptionKind::Tab) return true;
    if (kind != CaptionKind::None) return !Blank(WindowText(control));
    static const wchar_t* const kinds[] = {L"Edit",          L"ComboBox",      L"ListBox",
                                           L"SysListView32", L"SysTreeView32", L"SysDateTimePick32"};
    for (const wchar_t* kind : kinds)
        if (IsClass(control, kind)) return true;
    return false;
}

struct Inspection {
    HWND top;
    const InspectOptions& options;
    std::wstring form;
    std::optional<Pixels> screen;
    std::vector<Finding> findings;

    // `part`: the part of the control the finding is about (" column 2").
    void Add(HWND control, const wchar_t* rule, std::wstring detail, const std::wstring& part = {}) {
        findings.push_back(Finding{form, (control == top ? L"(window)" : DescribeControl(control)) + part, rule,
                                   std::move(detail), ClassOf(top), WindowText(top)});
    }

    void CheckWindowOnMonitor() {
        RECT window{};
        GetWindowRect(top, &window);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &info)) return;
        if (!Holds(info.rcMonitor, window))
            Add(top, kRuleOutsideParent, L"window " + RectText(window) + L" beyond the monitor " + RectText(info.rcMonitor));
    }

    void Walk(HWND parent) {
        const std::vector<HWND> children = VisibleChildren(parent);
        RECT client{};
        GetClientRect(parent, &client);
        std::vector<RECT> rects;
        for (HWND child : children) rects.push_back(RectIn(child, parent));
        for (size_t i = 0; i < children.size(); ++i) {
            if (!Holds(client, rects[i]))
                Add(children[i], kRuleOutsideParent,
                    L"at " + RectText(rects[i]) + L" in a client area of " + std::to_wstring(client.right) + L" x " +
                        std::to_wstring(client.bottom) + L" (" + DescribeControl(parent) + L")");
            for (size_t j = i + 1; j < children.size(); ++j) CheckPair(children[i], rects[i], children[j], rects[j]);
        }
        for (HWND child : children) {
            CheckControl(child);
            if (!HasOwnParts(child)) Walk(child);
        }
    }

    // Rounding each position and size separately to the DPI can let neighbours share a line of
    // pixels: an overlap one pixel thin is not one a person sees.
    void CheckPair(HWND a, const RECT& ra, HWND b, const RECT& rb) {
        RECT common{};
        if (!IntersectRect(&common, &ra, &rb)) return;
        if (common.right - common.left <= 1 || common.bottom - common.top <= 1) return;
        if (Holds(ra, rb) || Holds(rb, ra)) {
            // Only a frame made to hold controls may hold a sibling; anything else hides it.
            const bool aHolds = Holds(ra, rb);
            HWND outer = aHolds ? a : b, inner = aHolds ? b : a;
            if (!HoldsControls(outer))
                Add(inner, kRuleOverlap, L"lies wholly inside " + DescribeControl(outer) + L", which holds no controls");
            return;
        }
        Add(a, kRuleOverlap, L"overlaps " + DescribeControl(b) + L" by " + RectText(common));
    }

    void CheckControl(HWND control) {
        if (std::optional<std::wstring> problem = CaptionProblem(control)) Add(control, kRuleCaptionClipped, *problem);
        if (options.listEntries) {
            if (std::optional<std::wstring> problem = ItemProblem(control)) Add(control, kRuleItemClipped, *problem);
            // Each column of a list view is a finding of its own: the known list excuses a column.
            if (IsClass(control, WC_LISTVIEWW))
                for (auto& [column, problem] : ListViewProblems(control))
                    Add(control, kRuleItemClipped, std::move(problem), L" column " + std::to_wstring(column));
        }
        if (!screen) return;
        const RECT area = VisibleRectIn(control, top);
        if (area.right <= area.left || area.bottom <= area.top) return;
        if (CaptionKindOf(control) != CaptionKind::None && !Blank(WindowText(control)) && OneColour(area))
            Add(control, kRuleCovered, L"its " + std::to_wstring(area.right - area.left) + L" x " +
                                           std::to_wstring(area.bottom - area.top) + L" pixels on the screen are all " +
                                           ColorText(screen->At(area.left, area.top)) + SiblingAbove(control));
        if (options.darkStyle && (ShowsText(control) || IsGlyphButton(control))) CheckContrast(control, area);
    }

    bool OneColour(const RECT& area) const {
        const COLORREF first = screen->At(area.left, area.top);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (screen->At(x, y) != first) return false;
        return true;
    }

    // Measured on the text's own pixels: the background is the commonest colour of the text's
    // part of the control; the text is the colour (seen at least twice, so not a stray pixel of
    // smoothing) that stands out most against it. Dimmed text (a disabled control) and a glyph
    // that stands for a caption need 3:1, text 4.5:1.
    void CheckContrast(HWND control, RECT area) {
        const int inset = Scaled(2, DpiOf(control));
        InflateRect(&area, -inset, -inset);
        // A check box's or radio button's box is drawn in colours of its own, which say nothing
        // of its text beside it.
        if (CaptionKindOf(control) == CaptionKind::Check) {
            const int box = Scaled(16, DpiOf(control)) - inset;
            if (StyleOf(control) & BS_LEFTTEXT)
                area.right -= box;
            else
                area.left += box;
        }
        // The arrow button of a drop-down or date field has colours of its own: only the text part counts.
        if (IsClass(control, L"ComboBox") || IsClass(control, L"SysDateTimePick32"))
            area.right -= GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(DpiOf(control)));
        if (area.right <= area.left || area.bottom <= area.top) return;
        std::map<COLORREF, int> counts;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) ++counts[screen->At(x, y)];
        if (counts.size() < 2) return;
        const auto background = std::max_element(counts.begin(), counts.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; })->first;
        double best = 1.0;
        COLORREF text = background;
        for (const auto& [colour, count] : counts) {
            if (count < 2) continue;
            const double ratio = ContrastRatio(colour, background);
            if (ratio > best) {
                best = ratio;
                text = colour;
            }
        }
        const bool glyph = IsGlyphButton(control);
        const double needed = glyph || !IsWindowEnabled(control) ? 3.0 : 4.5;
        if (text == background || best >= needed) return;
        wchar_t ratio[48];
        swprintf(ratio, 48, L"%.2f:1, below %.1f:1", best, needed);
        Add(control, kRuleLowContrast,
            std::wstring(glyph ? L"glyph " : L"text ") + ColorText(text) + L" on " + ColorText(background) + L": " + ratio);
    }
};

}  // namespace

std::wstring Finding::Line() const { return form + L" | " + control + L" | " + rule + L": " + detail; }

std::wstring FormNameOf(HWND top) {
    const std::wstring cls = ClassOf(top), caption = WindowText(top);
    return cls == L"SuiteForm" && !caption.empty() ? caption : cls;
}

std::wstring DescribeControl(HWND control) {
    std::wstring text = ClassOf(control) + L"#" + std::to_wstring(GetDlgCtrlID(control));
    std::wstring caption = WindowText(control);
    if (caption.size() > 40) caption = caption.substr(0, 40) + L"...";
    if (!caption.empty()) text += L" \"" + caption + L"\"";
    return text;
}

namespace {

// The icon names the form's process missed, as a test build shows them to the inspector.
std::vector<std::wstring> MissingIconsOfProcess(HWND top) {
    DWORD pid = 0;
    GetWindowThreadProcessId(top, &pid);
    const w32::Handle block(OpenFileMappingW(FILE_MAP_READ, FALSE, MissingIconChannelName(pid).c_str()));
    if (!block) return {};
    const auto* view = static_cast<const wchar_t*>(MapViewOfFile(block.Get(), FILE_MAP_READ, 0, 0, kMissingIconChannelBytes));
    if (!view) return {};
    const std::wstring text(view, wcsnlen(view, kMissingIconChannelBytes / sizeof(wchar_t)));
    UnmapViewOfFile(view);
    std::vector<std::wstring> names;
    for (size_t from = 0, end; (end = text.find(L'\n', from)) != std::wstring::npos; from = end + 1)
        if (end > from) names.push_back(text.substr(from, end - from));
    return names;
}

// The form as it shows now: its controls, its keys, the icons it missed.
std::vector<Finding> InspectShown(HWND top, const InspectOptions& options) {
    Inspection inspection{top, options, options.formName.empty() ? FormNameOf(top) : options.formName, std::nullopt, {}};
    if (options.pixelRules) inspection.screen = ScreenPixels(top);
    inspection.CheckWindowOnMonitor();
    inspection.Walk(top);
    for (inspector::ControlFinding& found : inspector::KeyboardFindings(top))
        inspection.Add(found.control, found.rule, std::move(found.detail));
    std::vector<std::wstring> missing = options.missingIcons;
    if (options.programIcons)
        for (std::wstring& name : MissingIconsOfProcess(top))
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(std::move(name));
    for (const std::wstring& name : missing)
        inspection.findings.push_back(Finding{inspection.form, L"icon \"" + name + L"\"", kRuleMissingIcon,
                                              L"neither the built-in set nor an icon zip holds it", ClassOf(top),
                                              WindowText(top)});
    return inspection.findings;
}

// Shows page `page` of a page control as a click on its tab does: the control selects the tab
// and tells its parent, which shows the page. The notice lives in the parent's process.
void ShowPage(HWND tabs, int page, HWND top) {
    SendMessageTimeoutW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page), 0, SMTO_NORMAL, 30000, nullptr);
    HWND parent = GetParent(tabs);
    ControlMemory notice(parent, sizeof(NMHDR));
    NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGE)};
    if (notice.Write(0, &header, sizeof header)) notice.Send(WM_NOTIFY, header.idFrom);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (OfThisProcess(top))
        PumpMessages();
    else
        FlushMessages(top);
}

std::vector<HWND> PageControls(HWND top) {
    std::vector<HWND> found;
    for (HWND tabs : Children(top, WC_TABCONTROLW))
        if (SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) > 1) found.push_back(tabs);
    return found;
}

}  // namespace

std::vector<Finding> InspectWindow(HWND top, const InspectOptions& options) {
    std::vector<Finding> findings = InspectShown(top, options);
    if (!options.everyPage) return findings;
    InspectOptions onPage = options;
    onPage.missingIcons.clear();  // named once
    onPage.programIcons = false;
    for (HWND tabs : PageControls(top)) {
        const int shown = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        const int count = std::min(static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)), 32);
        for (int page = 0; page < count; ++page) {
            if (page == shown) continue;
            ShowPage(tabs, page, top);
            for (Finding& f : InspectShown(top, onPage)) {
                const std::wstring line = f.Line();
                if (std::any_of(findings.begin(), findings.end(), [&](const Finding& seen) { return seen.Line() == line; }))
                    continue;
                f.detail += L" (page " + std::to_wstring(page + 1) + L" of " + DescribeControl(tabs) + L")";
                findings.push_back(std::move(f));
            }
        }
        ShowPage(tabs, shown, top);
    }
    return findings;
}

bool MatchesPattern(const std::wstring& pattern, const std::wstring& text) {
    // Iterative wildcard match: on a mismatch, let the last "*" take one more character.
    size_t p = 0, t = 0, star = std::wstring::npos, mark = 0;
    auto same = [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && same(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

KnownFindings KnownFindings::Parse(const std::string& utf8) {
    KnownFindings known;
    for (const std::string& raw : Lines(utf8)) {
        std::wstring line = Widen(raw);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const size_t start = line.find_first_not_of(L" \t");
        if (start == std::wstring::npos || line[start] == L'#') continue;
        std::vector<std::wstring> fields;
        size_t from = 0;
        for (size_t bar; fields.size() < 3 && (bar = line.find(L" | ", from)) != std::wstring::npos; from = bar + 3)
            fields.push_back(line.substr(from, bar - from));
        if (fields.size() < 3) fields.push_back(line.substr(from));
        if (fields.size() < 3) continue;
        auto trim = [](std::wstring s) {
            const size_t a = s.find_first_not_of(L" \t"), b = s.find_last_not_of(L" \t");
            return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
        };
        known.entries_.push_back(Entry{trim(fields[0]), trim(fields[1]), trim(fields[2])});
    }
    return known;
}

const KnownFindings& KnownFindings::Default() {
    static const KnownFindings known = [] {
        try {
            return Parse(ReadFileBytes(SourceDir() + L"\\tests\\support\\inspector_known.txt"));
        } catch (...) {
            return KnownFindings();
        }
    }();
    return known;
}

bool KnownFindings::Covers(const Finding& finding) const {
    for (const Entry& entry : entries_) {
        if (entry.rule != finding.rule) continue;
        if (!MatchesPattern(entry.form, finding.form) && !MatchesPattern(entry.form, finding.windowClass) &&
            !MatchesPattern(entry.form, finding.caption))
            continue;
        if (MatchesPattern(entry.control, finding.control)) return true;
    }
    return false;
}

int ReportFindings(const std::vector<Finding>& findings, const KnownFindings& known) {
    int failures = 0;
    for (const Finding& finding : findings) {
        if (known.Covers(finding)) {
            std::fprintf(stderr, "inspector (known): %s\n", Narrow(finding.Line()).c_str());
        } else {
            ++failures;
            ADD_FAILURE() << "inspector: " << Narrow(finding.Line());
        }
    }
    return failures;
}

namespace {
bool harnessInspects = true;
}  // namespace

void InspectHarnessForms(bool on) { harnessInspects = on; }

void CheckShownForm(HWND form) {
    if (!harnessInspects || ClassOf(form) == L"#32770") return;
    InspectOptions options;
    options.pixelRules = false;
    options.listEntries = false;
    options.everyPage = false;  // the test drives the pages itself
    options.programIcons = false;
    ReportFindings(InspectWindow(form, options));
}

}  // namespace test
