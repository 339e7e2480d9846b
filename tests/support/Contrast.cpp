/*
 * Judges from screen pixels whether a window's controls are dark and their text readable. For each
 * visible child, the class decides which rectangle holds text, that rectangle is moved into the
 * coordinates of one picture of the whole window, and the colours in it are counted. The commonest
 * becomes the background and the most contrasting frequent one the text; their contrast ratio
 * decides whether a finding is written.
 */
#include "tests/support/Contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tests/support/TestSupport.h"

namespace test {
namespace {

// Undoes the sRGB curve, which is a straight line near black: channel 10 (0.039) is divided by
// 12.92, while 11 (0.043) already takes the power.
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// The weights add up to 1, so white gives 1.
double RelativeLuminance(COLORREF color) {
    return 0.2126 * Linear(GetRValue(color)) + 0.7152 * Linear(GetGValue(color)) + 0.0722 * Linear(GetBValue(color));
}

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 keeps the division defined for black and sets the top of the scale: white on black
    // is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TextContrast MeasureTextContrast(const Pixels& pixels, const RECT& area) {
    TextContrast result;
    std::map<COLORREF, int> counts;
    const int left = std::max(0, static_cast<int>(area.left)), top = std::max(0, static_cast<int>(area.top));
    const int right = std::min(pixels.Width(), static_cast<int>(area.right));
    const int bottom = std::min(pixels.Height(), static_cast<int>(area.bottom));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++counts[pixels.At(x, y)];
    // An area wholly outside the picture counts nothing; the result keeps CLR_INVALID, by which
    // the caller knows to skip it.
    if (counts.empty()) return result;
    const auto back = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    result.back = back->first;
    int most = 0;
    for (const auto& [color, count] : counts)
        if (color != result.back) {
            // Counts rare shades too, unlike the choice of the text colour below.
            result.textPixels += count;
            most = std::max(most, count);
        }
    for (const auto& [color, count] : counts) {
        // A colour is passed over only when it fails both limits. With 60 as the highest count, 7
        // pixels are too few (42 < 60), but with 30 as the highest, 5 are enough.
        if (color == result.back || (count < 8 && count * 6 < most)) continue;
        const double ratio = ContrastRatio(color, result.back);
        if (result.text == CLR_INVALID || ratio > result.ratio) {
            result.text = color;
            result.ratio = ratio;
        }
    }
    return result;
}

namespace {

// Where a control of a system class shows its text, in its client coordinates; empty for the
// controls that are not checked (containers, pictures, our own panels).
RECT TextAreaOf(HWND control, const wchar_t* cls) {
    RECT client{};
    GetClientRect(control, &client);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    auto is = [cls](const wchar_t* name) { return CompareStringOrdinal(cls, -1, name, -1, TRUE) == CSTR_EQUAL; };
    if (is(L"Button")) {
        switch (style & BS_TYPEMASK) {
            case BS_GROUPBOX:
                // The caption: about 6 pixels per letter from the left of the frame.
                return RECT{8, 0, std::min<LONG>(client.right - 2, 12 + 6 * GetWindowTextLengthW(control)), 14};
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
            case BS_3STATE:
            case BS_AUTO3STATE:
                // Starts right of the box or circle, whose own colours would otherwise be measured
                // as text.
                return RECT{17, 0, client.right, client.bottom};
            default:
                // Leaves out the border, so that its lines are not taken for text.
                InflateRect(&client, -3, -3);
                return client;
        }
    }
    if (is(L"Static")) {
        const LONG kind = style & SS_TYPEMASK;
        if (kind == SS_ICON || kind == SS_BITMAP || kind == SS_ENHMETAFILE || kind == SS_OWNERDRAW) return RECT{};
        return client;
    }
    if (is(L"ComboBox")) {
        // The text field, left of the drop-down button (GetComboBoxInfo cannot ask across
        // processes: under Wine it hands the other process a pointer into this one).
        client.right -= GetSystemMetrics(SM_CXVSCROLL);
        InflateRect(&client, -3, -3);
        return client;
    }
    if (is(L"SysTabControl32")) return RECT{0, 0, client.right, std::min<LONG>(client.bottom, 20)};
    if (is(L"SysListView32")) {
        // The rows below the column headers (the headers are a control of their own).
        HWND header = FindWindowExW(control, nullptr, L"SysHeader32", nullptr);
        RECT headerRect{};
        if (header && IsWindowVisible(header) && GetWindowRect(header, &headerRect))
            client.top += headerRect.bottom - headerRect.top;
        InflateRect(&client, -1, -1);
        return client;
    }
    // Arrows of up-down buttons and the pickers' fields count as their text.
    if (is(L"Edit") || is(L"ListBox") || is(L"SysTreeView32") || is(L"SysHeader32") ||
        is(L"msctls_statusbar32") || is(L"msctls_updown32") || is(L"SuiteNumUpDown") || is(L"SysDateTimePick32")) {
        InflateRect(&client, -1, -1);
        return client;
    }
    return RECT{};
}

std::string Hex(COLORREF color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

}  // namespace

std::vector<std::string> UnreadableDarkControls(HWND top) {
    std::vector<std::string> findings;
    const Pixels pixels = ScreenPixels(top);
    RECT window{};
    GetWindowRect(top, &window);
    for (HWND control : Children(top)) {
        wchar_t cls[64] = L"";
        GetClassNameW(control, cls, 64);
        RECT area = TextAreaOf(control, cls);
        if (area.right <= area.left || area.bottom <= area.top) continue;
        // Maps both corners to the screen; taking off the window's origin then gives positions in
        // the picture, which begins at the window's top left corner.
        MapWindowPoints(control, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        OffsetRect(&area, -window.left, -window.top);
        const TextContrast contrast = MeasureTextContrast(pixels, area);
        if (contrast.back == CLR_INVALID) continue;  // outside the window's picture
        // Mid grey, 128 in each channel, has a luminance of about 0.216 and is just too light.
        const bool dark = RelativeLuminance(contrast.back) < 0.2;
        // A picture alone (a glyph-only button, an empty label) is no text to read.
        const bool showsItems = CompareStringOrdinal(cls, -1, L"Button", -1, TRUE) != CSTR_EQUAL &&
                           CompareStringOrdinal(cls, -1, L"Static", -1, TRUE) != CSTR_EQUAL;
        const bool showsText = showsItems || GetWindowTextLengthW(control) > 0;
        // Fewer than 5 differing pixels count as no text shown, so an empty field passes.
        const bool readable = !showsText || contrast.textPixels < 5 || contrast.ratio >= 4.5;
        if (dark && readable) continue;
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.2f", contrast.ratio);
        findings.push_back(Narrow(cls) + " \"" + Narrow(WindowText(control)) + "\": " +
                           (contrast.text == CLR_INVALID ? std::string("no text") : "text " + Hex(contrast.text)) + " on " +
                           Hex(contrast.back) + ", contrast " + ratio);
    }
    return findings;
}

std::string Lines(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& finding : findings) text += "\n  " + finding;
    return text;
}

}  // namespace test
