/*
 * Wraps the Windows date and time picker and converts between its SYSTEMTIME and the program's
 * date-time value. The control itself holds the value; nothing is cached here, so each read or
 * write is a message and needs Create to have run. Notifications come back through
 * HandleReflected, which passes changes to OnChange.
 */
#include "suite/scheduling/wizard/DateTimePicker.h"

#include <commctrl.h>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"

void TDateTimePicker::Create(ui::Window& parent, const DateTimePickerParams& params) {
    // The picker's window class must be registered before a window of it can be created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
    DWORD style = WS_CHILD | (params.timeKind ? DTS_TIMEFORMAT | DTS_UPDOWN : DTS_SHORTDATEFORMAT);
    CreateControl(parent, DATETIMEPICK_CLASSW, style, 0, L"", ui::PlacementOf(params), false);
    if (!params.format.empty()) SetFormat(params.format);
}

rtl::TDateTime TDateTimePicker::DateTime() const {
    SYSTEMTIME st{};
    // Gives 0 when the picker has no valid date to report.
    if (SendMessageW(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return 0;
    st.wMilliseconds = 0;
    return rtl::SystemTimeToDateTime(st);
}

void TDateTimePicker::SetDateTime(rtl::TDateTime value) {
    // The picker refuses dates before 1752; such a value leaves it as it is.
    SYSTEMTIME st = rtl::DateTimeToSystemTime(value);
    st.wMilliseconds = 0;
    SendMessageW(Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// SetDate and SetTime read the current value first and put back the half they do not replace.
void TDateTimePicker::SetDate(rtl::TDateTime date) { SetDateTime(rtl::DateOf(date) + Time()); }

void TDateTimePicker::SetTime(rtl::TDateTime time) { SetDateTime(Date() + rtl::TimeOf(time)); }

void TDateTimePicker::SetFormat(const std::wstring& format) {
    SendMessageW(Handle(), DTM_SETFORMATW, 0, format.empty() ? 0 : reinterpret_cast<LPARAM>(format.c_str()));
}

bool TDateTimePicker::HandleReflected(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    if (msg != WM_NOTIFY) return false;
    const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
    if (code == static_cast<UINT>(DTN_DROPDOWN) && ui::IsDarkStyle()) {
        // Windows makes the calendar anew on each drop-down, themed.
        if (HWND calendar = reinterpret_cast<HWND>(SendMessageW(Handle(), DTM_GETMONTHCAL, 0, 0)))
            ui::ApplyStyleToControl(calendar);
        // Returns false so that normal handling of the drop-down goes on.
        return false;
    }
    if (code != static_cast<UINT>(DTN_DATETIMECHANGE)) return false;
    if (OnChange) OnChange();
    result = 0;
    return true;
}
