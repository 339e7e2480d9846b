#pragma once
// Light and dark styles. The suite has two styles: the native Windows look ("Windows", system
// colours) and a dark style ("Windows10 Dark") with its own palette. A main form names its dark
// style and switches to it on the option "dark", or follows the Windows app theme when the
// configuration file asks for it; owner-drawn controls ask here for the active style's colours.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Colour values: below 0x1000000 an RGB value (red in the low byte, as COLORREF); 0xFF000000 +
// a GetSysColor index names a system colour.
using TColor = std::uint32_t;
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;

// The style colours owner-drawn controls ask for.
enum TStyleColor {
    scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed,
    scComboBox, scEdit, scEditDisabled, scGenericBackground, scListBox, scListView, scPanel,
    scTreeView, scWindow, scStyleColorCount
};
enum TStyleFont {
    sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
    sfEditBoxTextDisabled, sfEditBoxTextNormal, sfListItemTextNormal, sfListItemTextSelected,
    sfPanelTextDisabled, sfPanelTextNormal, sfTreeItemTextNormal, sfTreeItemTextSelected,
    sfWindowTextDisabled, sfWindowTextNormal, sfStyleFontCount
};

// The native look's name and the suite's dark style.
extern const wchar_t* const NativeStyleName;  // "Windows"
extern const wchar_t* const DarkStyle;        // "Windows10 Dark"

// Style names: the style active when the program started, and those of the light and dark look.
extern std::wstring StartStyleName;
extern std::wstring LightStyleName;
extern std::wstring DarkStyleName;

// The active style and whether it is the native look.
const std::wstring& ActiveStyleName();
bool IsNativeStyle();
// Switches to the named style (any case) and redraws the thread's windows; false, with the
// error shown through StyleErrorHandler, when there is no such style.
bool SetActiveStyle(const std::wstring& name);
// Shows a style error; a message box unless replaced (tests record the text instead).
extern std::function<void(const std::wstring&)> StyleErrorHandler;

void SetDarkStyleName(const std::wstring& StyleName);
void SetDarkMode(bool Dark);
// True when the current user's app theme is dark ("AppsUseLightTheme" is 0).
bool IsSystemDarkMode();
void ApplySystemDarkMode();
// A main form's choice: dark when its option "dark" was given, else the Windows app theme when
// "DarkMode" of section "Config" of `cfgFileName` is set.
bool WantDarkMode(bool darkOption, const std::wstring& cfgFileName);

TColor GetStyleColorDef(TStyleColor StyleColor, TColor Default);
TColor GetStyleFontColorDef(TStyleFont StyleFont, TColor Default);
TColor GetStyledSystemColor(TColor Color);
// 0 for equal values, 255 when just one is a system colour, else the root mean square of the
// differences of red, green and blue.
int ColorDistance(TColor Color1, TColor Color2);
// The RGB value to draw with: a system colour is looked up.
COLORREF ColorToRGB(TColor Color);
