// The sentence that describes a trigger in lists and details.
#include "platform/i18n/Translate.h"
#include "suite/scheduling/service/WinTaskCom.h"
#include "suite/scheduling/service/WinTaskText.h"
#include "suite/scheduling/service/WinTaskTimes.h"
#include "suite/scheduling/service/WinTaskTrigger.h"

using namespace wintask;

namespace {

// Walks the bits from low to high, so the names come out in bit order whatever the mask's origin.
// `name` receives the bit number, not the bit value: mask 0x5 with `bits` 7 gives name(0) and
// name(2), joined by a comma. Mask 0 gives an empty string, and bits at or above `bits` are
// ignored.
std::wstring JoinNames(std::uint32_t mask, int bits, const std::function<std::wstring(int)>& name) {
    std::wstring out;
    for (int bit = 0; bit < bits; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (!out.empty()) out += L", ";
        out += name(bit);
    }
    return out;
}

// The default case is reached by bit 4, since the caller passes 5 as the bit count.
std::wstring WeekName(int bit) {
    switch (bit) {
    case 0: return _(L"First");
    case 1: return _(L"Second");
    case 2: return _(L"Third");
    case 3: return _(L"Fourth");
    default: return _(L"Last");
    }
}

// A span told by its largest whole unit. The unit texts begin with "every" as the suffix's
// template does; inside the sentence the word is dropped, and a duration of one unit reads
// "1 hour" rather than "hour".
std::wstring SpanText(std::uint32_t s, bool isDuration) {
    std::wstring text;
    std::uint32_t n;
    // The remainder below the chosen unit is dropped: 90000 seconds read as one day and 5400 as
    // one hour. A span of 0 falls through to the seconds and reads "0 seconds".
    if (s >= 86400) {
        n = s / 86400;
        text = n == 1 ? _(L"every day") : FormatText(_(L"every %u days"), {n});
    } else if (s / 3600 != 0) {
        n = s / 3600;
        text = n == 1 ? _(L"every hour") : FormatText(_(L"every %u hours"), {n});
    } else if (s % 3600 / 60 != 0) {
        n = s % 3600 / 60;
        text = n == 1 ? _(L"every minute") : FormatText(_(L"every %u minutes"), {n});
    } else {
        n = s % 60;
        text = n == 1 ? _(L"every second") : FormatText(_(L"every %u seconds"), {n});
    }
    const std::wstring every = _(L"every") + L" ";
    // Position 0 is the only one tested, so a translation that does not start with its own word
    // for "every" stays whole.
    if (text.rfind(every, 0) == 0) text.erase(0, every.size());
    if (isDuration && n == 1) text = L"1 " + text;
    return text;
}

}  // namespace

// The start is read once and formatted up front, then the trigger type picks the sentence. The
// lambdas query their masks only in the branches that name days or months.
std::wstring TWinTaskTrigger::TriggerString() const {
    const rtl::TDateTime start = StartTime();
    const std::wstring date = ShortDateText(start);
    const std::wstring time = ShortTimeText(start);
    auto startingAt = [&] {
        // A start value below 1 counts as no start, and the suffix is left out.
        return start >= 1 ? FormatText(_(L", starting at %0:s on %1:s"), {time, date}) : std::wstring();
    };
    auto dayNames = [&] { return JoinNames(static_cast<std::uint32_t>(DaysOfWeek()), 7, LongDayName); };
    auto monthNames = [&] {
        // LongMonthName counts from 1 while the mask counts from bit 0, hence the shift: bit 0
        // asks for month 1.
        return JoinNames(static_cast<std::uint32_t>(MonthsOfYear()), 12, [](int bit) { return LongMonthName(bit + 1); });
    };

    switch (ReadValue<TASK_TRIGGER_TYPE2, ITrigger>(trigger_.Get(), &ITrigger::get_Type)) {
    case TASK_TRIGGER_EVENT: return _(L"On an event") + startingAt();
    case TASK_TRIGGER_TIME: return FormatText(_(L"At %0:s on %1:s"), {time, date});
    case TASK_TRIGGER_DAILY: {
        const int days = DaysInterval();
        // An interval of 0 or less is worded like an interval of 1.
        if (days <= 1) return FormatText(_(L"At %s every day"), {time});
        std::wstring text = FormatText(_(L"At %0:s every %1:u days"), {time, static_cast<unsigned>(days)});
        auto repetition = Repetition();
        // An empty interval text means the trigger does not repeat.
        if (!ReadText<IRepetitionPattern>(repetition.Get(), &IRepetitionPattern::get_Interval).empty())
            text += FormatText(_(L" - After triggered, repeat every %0:s for a duration of %1:s"),
                             {SpanText(Interval(), false), SpanText(Duration(), true)});
        return text;
    }
    case TASK_TRIGGER_WEEKLY: {
        const int weeks = WeeksInterval();
        if (weeks <= 1) return FormatText(_(L"At %0:s every %1:s of every week, starting %2:s"), {time, dayNames(), date});
        return FormatText(_(L"At %0:s every %1:s of every %2:u weeks, starting %3:s"),
                        {time, dayNames(), static_cast<unsigned>(weeks), date});
    }
    case TASK_TRIGGER_MONTHLY: {
        // Bits 0 to 30 are the days 1 to 31 and bit 31 is the last day of the month, so mask
        // 0x80000001 gives "1, Last". The unsigned cast keeps that top bit an ordinary bit.
        const std::wstring days = JoinNames(static_cast<std::uint32_t>(DaysOfMonth()), 32,
                                            [](int bit) { return bit == 31 ? _(L"Last") : std::to_wstring(bit + 1); });
        return FormatText(_(L"At %0:s on %1:s of %2:s, starting %3:s"), {time, days, monthNames(), date});
    }
    case TASK_TRIGGER_MONTHLYDOW:
        return FormatText(_(L"Runs on the %0:s %1:s, each %2:s starting %3:s"),
                        {JoinNames(static_cast<std::uint32_t>(WeeksOfMonth()), 5, WeekName), dayNames(), monthNames(), date});
    case TASK_TRIGGER_IDLE: return _(L"When computer is idle");
    case TASK_TRIGGER_REGISTRATION: return _(L"When task is created or modified");
    case TASK_TRIGGER_BOOT: return _(L"At system startup") + startingAt();
    case TASK_TRIGGER_LOGON: {
        const std::wstring user = LogonUserId();
        return (user.empty() ? _(L"At logon of any user") : FormatText(_(L"At logon of %s"), {user})) + startingAt();
    }
    default: return _(L"Unknown");
    }
}
