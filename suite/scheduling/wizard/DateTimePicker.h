#pragma once
// The system's date and time picker as a control of ours: a date part or a time part (with up
// and down arrows) of a date-time value, with an optional display format ("HH:mm").
#include <functional>
#include <string>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/ui/windows/Control.h"

struct DateTimePickerParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool timeKind = false;  // false: the date, true: the time
    std::wstring format{};
};

class TDateTimePicker : public ui::Control {
public:
    TDateTimePicker() = default;
    ~TDateTimePicker() override { DestroyHandle(); }
    void Create(ui::Window& parent, const DateTimePickerParams& params);

    // The whole value the picker holds (its date and its time of day).
    rtl::TDateTime DateTime() const;
    void SetDateTime(rtl::TDateTime value);
    rtl::TDateTime Date() const { return rtl::DateOf(DateTime()); }
    rtl::TDateTime Time() const { return rtl::TimeOf(DateTime()); }
    // Replaces only the date part, or only the time part.
    void SetDate(rtl::TDateTime date);
    void SetTime(rtl::TDateTime time);
    // An empty format shows the user's short date or long time.
    void SetFormat(const std::wstring& format);

    std::function<void()> OnChange;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};
