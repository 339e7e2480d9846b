#pragma once
// Helpers every window of the suite uses: the formatting call that never raises, dialog
// placement inside a monitor's work area, DPI scaling, text measuring, screen corners of
// controls, read-only tab stops and the list of the system's code pages.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/runtime/format/Format.h"
#include "platform/runtime/text/StringList.h"
#include "platform/ui/windows/Form.h"

// Format that never raises for a bad format or argument list: it gives "Format error: " and the
// format instead. Other exceptions pass on.
std::wstring SafeFormat(std::wstring_view fmt, std::initializer_list<rtl::FormatArg> args);

// Positions given to SetFormPosition.
inline constexpr POINT CenterOnMainFormPos{-1, -1};
inline constexpr POINT CenterOnScreenPos{-1, 0};

// Moves the rectangle (x, y, w, h) into `workArea`, keeping margins of 20 pixels (30 at the
// bottom) at 96 DPI scaled to `dpi`. The pure core of FitIntoMonitorWorkArea.
void FitRectIntoWorkArea(int& x, int& y, int w, int h, const RECT& workArea, int dpi);
// The same for the work area of the monitor nearest to (x, y).
void FitIntoMonitorWorkArea(int& x, int& y, int w, int h);
void FitFormIntoMonitorWorkArea(ui::Form& form);
// The top-left corner at which `rect` lies inside the work area: a side beyond the area moves
// in to `margin` pixels from it, and so does a left or top edge on or before the area's.
POINT KeepRectInWorkArea(const RECT& workArea, int margin, const RECT& rect);
// KeepRectInWorkArea on the monitor's work area, the margin of 50 pixels scaled to its DPI (a
// window put back where it was saved stays within reach).
POINT KeepRectOnMonitor(HMONITOR monitor, const RECT& rect);
// Centred on the main form, centred on the screen, or at a point (a negative coordinate keeps
// the form's own); `above` opens the form above the point.
void SetFormPosition(ui::Form& form, POINT pos = CenterOnMainFormPos, bool above = false);

POINT GetCursorPoint();
POINT GetCursorPointOffset(POINT offset);

// Screen corners of a control (for pop-ups next to it), plus an offset.
POINT GetScreenTopLeftOffset(const ui::Window& control, POINT offset);
POINT GetScreenTopLeft(const ui::Window& control);
POINT GetScreenBottomLeftOffset(const ui::Window& control, POINT offset);
POINT GetScreenBottomLeft(const ui::Window& control);
POINT GetScreenBottomLeftXY(const ui::Window& control, int dx, int dy);
POINT GetScreenTopRightOffset(const ui::Window& control, POINT offset);
POINT GetScreenTopRight(const ui::Window& control);
POINT GetScreenBottomRightOffset(const ui::Window& control, POINT offset);
POINT GetScreenBottomRight(const ui::Window& control);

// DPI scaling by multiply-divide with rounding.
int ScaleToFormDpi(int value, const ui::Window& form);
int ScaleToMonitorDpi(int value, HMONITOR monitor);
int ScaleToFormDpiFrom(int value, int baseDpi, const ui::Window& form);
// Owner-drawn combo boxes among the descendants of `parent` get their item height scaled.
void ScaleComboItemHeights(ui::Window& parent, int oldDpi, int newDpi);

// Text measuring; lines are separated by CR LF.
int GetTextWidth(const std::wstring& text, HFONT font);
int GetCanvasMaxLineWidth(HDC dc, const std::wstring& text);
int GetMaxLineWidth(const std::wstring& text, HFONT font);
int GetMaxStringsWidth(const std::vector<std::wstring>& strings, HFONT font);
int CountTextLines(const std::wstring& text);
SIZE GetTextExtent(const std::wstring& text, HFONT font);

// Static texts and read-only edits among the descendants get `tabStop` (for screen readers).
void SetReadOnlyTabStops(ui::Window& parent, bool tabStop);
void FitClientWidthToControl(ui::Form& form, const ui::Window& control, int margin);

// The system's code pages as "name - (number)" with the number as object, sorted; `firstEntry`
// (with object 0) comes first when given. False, `list` untouched, when enumeration fails.
bool GetCodePageList(rtl::StringList<unsigned>& list, const std::wstring& firstEntry);
