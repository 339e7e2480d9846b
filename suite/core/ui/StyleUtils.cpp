/*
 * Holds the name of the active style and answers colour requests from it. SetDarkMode picks
 * LightStyleName or DarkStyleName and passes it to SetActiveStyle, which changes activeStyle,
 * tells the ui layer and repaints the windows. The colour getters read that state on each call:
 * under the native style they return the caller's value, otherwise they turn to the dark palette.
 * DarkStyleName starts out as the native name, so dark mode shows no effect until it has been
 * given a dark style.
 */
#include "suite/core/ui/StyleUtils.h"

#include <cmath>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"

const wchar_t* const NativeStyleName = L"Windows";
const wchar_t* const DarkStyle = L"Windows10 Dark";

std::wstring StartStyleName = NativeStyleName;
std::wstring LightStyleName = NativeStyleName;
std::wstring DarkStyleName = NativeStyleName;

std::function<void(const std::wstring&)> StyleErrorHandler = [](const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
};

namespace {

std::wstring activeStyle = NativeStyleName;

constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// The dark style's colours come from the forms' dark palette, so forms and owner-drawn
// controls agree.
TColor DarkColor(TStyleColor color) {
    const ui::Palette& p = ui::DarkPalette();
    switch (color) {
    case scBorder: return p.border;
    case scButtonHot: return p.hot;
    case scButtonPressed: return p.pressed;
    case scComboBox: case scEdit: case scListBox: case scListView: case scTreeView: return p.window;
    // scEditDisabled lands here too, so a disabled edit gets the face colour, unlike an enabled
    // one.
    default: return p.face;  // buttons normal, focused and disabled, panels, windows
    }
}

TColor DarkFontColor(TStyleFont font) {
    const ui::Palette& p = ui::DarkPalette();
    switch (font) {
    case sfButtonTextDisabled: case sfEditBoxTextDisabled: case sfPanelTextDisabled: case sfWindowTextDisabled:
        return p.grayText;
    case sfEditBoxTextNormal: case sfListItemTextNormal: case sfTreeItemTextNormal: return p.windowText;
    case sfListItemTextSelected: case sfTreeItemTextSelected: return p.highlightText;
    // Normal window and panel text is drawn on the face colour, hence faceText and not windowText.
    default: return p.faceText;
    }
}

TColor DarkSystemColor(int index) {
    const ui::Palette& p = ui::DarkPalette();
    switch (index) {
    case COLOR_BTNFACE: case COLOR_MENUBAR: case COLOR_MENU: case COLOR_INFOBK: return p.face;
    case COLOR_WINDOW: case COLOR_APPWORKSPACE: case COLOR_BACKGROUND: return p.window;
    case COLOR_WINDOWTEXT: return p.windowText;
    case COLOR_BTNTEXT: case COLOR_MENUTEXT: case COLOR_CAPTIONTEXT: case COLOR_INFOTEXT: return p.faceText;
    case COLOR_GRAYTEXT: case COLOR_INACTIVECAPTIONTEXT: return p.grayText;
    case COLOR_HIGHLIGHT: case COLOR_HOTLIGHT: return p.highlight;
    case COLOR_HIGHLIGHTTEXT: return p.highlightText;
    case COLOR_BTNHIGHLIGHT: case COLOR_WINDOWFRAME: case COLOR_ACTIVEBORDER: return p.border;
    case COLOR_3DDKSHADOW: return Rgb(10, 10, 10);
    case COLOR_BTNSHADOW: return Rgb(20, 20, 20);
    case COLOR_3DLIGHT: return Rgb(80, 80, 80);
    // An index without a dark counterpart, such as COLOR_SCROLLBAR, keeps the Windows colour.
    default: return GetSysColor(index) & 0xFFFFFF;
    }
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

BOOL CALLBACK Redraw(HWND window, LPARAM) {
    ui::ApplyStyleToWindow(window);
    // EnumThreadWindows passes no child windows, so RDW_ALLCHILDREN reaches them; RDW_FRAME
    // includes the title bar and borders.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

}  // namespace

const std::wstring& ActiveStyleName() { return activeStyle; }
bool IsNativeStyle() { return SameName(activeStyle, NativeStyleName); }

bool SetActiveStyle(const std::wstring& name) {
    // `known` is one of the two constants, never the caller's text. That makes the pointer
    // comparison below valid and stores the official spelling: "windows10 dark" becomes "Windows10
    // Dark".
    const wchar_t* known = SameName(name, NativeStyleName) ? NativeStyleName : SameName(name, DarkStyle) ? DarkStyle : nullptr;
    if (!known) {
        if (StyleErrorHandler) StyleErrorHandler(L"Style '" + name + L"' not found");
        return false;
    }
    // The new state must be in place before the windows are walked, because repainting asks for
    // the active style's colours. Only windows of the calling thread are reached.
    activeStyle = known;
    ui::SetDarkStyle(known == DarkStyle);
    EnumThreadWindows(GetCurrentThreadId(), Redraw, 0);
    return true;
}

void SetDarkStyleName(const std::wstring& StyleName) {
    // Overwrites any LightStyleName set earlier: the light look is the one the program started
    // with.
    LightStyleName = StartStyleName;
    DarkStyleName = StyleName;
}

void SetDarkMode(bool Dark) {
    const std::wstring& wanted = Dark ? DarkStyleName : LightStyleName;
    // Asking for the style already active causes no repaint.
    if (!SameName(wanted, activeStyle)) SetActiveStyle(wanted);
}

bool IsSystemDarkMode() {
    w32::RegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_READ, key.Put()) != ERROR_SUCCESS)
        return false;
    // `size` goes in as the buffer's size and comes back as the stored size. A missing value, or
    // one of another type or length, counts as light.
    DWORD value = 1, type = 0, size = sizeof value;
    if (RegQueryValueExW(key.Get(), L"AppsUseLightTheme", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    return value == 0;
}

void ApplySystemDarkMode() { SetDarkMode(IsSystemDarkMode()); }

bool WantDarkMode(bool darkOption, const std::wstring& cfgFileName) {
    // The option wins without the file being read.
    if (darkOption) return true;
    bool followTheme = false;
    try {
        followTheme = rtl::MemIniFile(cfgFileName).ReadBool(L"Config", L"DarkMode", false);
    } catch (const rtl::Exception&) {
        // An unreadable configuration file asks for nothing.
    }
    // The setting only permits dark mode: with a light Windows theme the answer is still false.
    return followTheme && IsSystemDarkMode();
}

TColor GetStyleColorDef(TStyleColor StyleColor, TColor Default) {
    // The range check also turns away the count constant, which is no colour.
    if (IsNativeStyle() || StyleColor < 0 || StyleColor >= scStyleColorCount) return Default;
    return DarkColor(StyleColor);
}

TColor GetStyleFontColorDef(TStyleFont StyleFont, TColor Default) {
    if (IsNativeStyle() || StyleFont < 0 || StyleFont >= sfStyleFontCount) return Default;
    return DarkFontColor(StyleFont);
}

TColor GetStyledSystemColor(TColor Color) {
    // Plain RGB values pass through. For a system colour the low byte is the index: clWindow,
    // 0xFF000005, gives 5, COLOR_WINDOW, and so the palette's window colour.
    if (IsNativeStyle() || Color < 0x1000000) return Color;
    return DarkSystemColor(static_cast<int>(Color & 0xFF));
}

int ColorDistance(TColor Color1, TColor Color2) {
    if (Color1 == Color2) return 0;
    if ((Color1 >= 0x1000000) != (Color2 >= 0x1000000)) return 255;
    double sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double d = static_cast<double>((Color1 >> shift) & 0xFF) - static_cast<double>((Color2 >> shift) & 0xFF);
        sum += d * d;
    }
    // Dividing by 3 keeps the result within 0 to 255: black to white gives 255, black to pure red
    // gives sqrt(65025 / 3), rounded to 147.
    return static_cast<int>(std::lround(std::sqrt(sum / 3)));
}

COLORREF ColorToRGB(TColor Color) {
    // Asks Windows, not the active style; for a dark colour the value has to go through
    // GetStyledSystemColor first.
    return Color >= 0x1000000 ? GetSysColor(static_cast<int>(Color & 0xFF)) : Color;
}
