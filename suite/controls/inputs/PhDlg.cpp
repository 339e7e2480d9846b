/*
 * Lets the user pick a placeholder from pages of radio buttons and turns the choice into its text.
 * A table describes each page, the constructor builds them all, and SetPage shows one and records
 * it as the active page. Clicks can lead on to another page, so the page that is open at OK need
 * not be the one Execute started with. Result reads the active page and uses the item's position
 * as an index into a placeholder table, which ties the order of the captions to the order of those
 * tables.
 */
#include "suite/controls/inputs/PhDlg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/ui/look/Font.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/paths/PlaceHolders.h"

namespace {

// Describes one page: the unscaled height of its radio group, the item selected at the start (-1
// for none) and the captions in index order.
struct PageSpec {
    int height;
    int preselected;
    std::vector<std::wstring> items;
};

// Twelve captions whose positions 0 to 11 index DatePlaceholders, so an insertion or a swap here
// needs the same change there. The date page adds "Other" as item 12, which stands for a page
// change and not for a placeholder.
const std::vector<std::wstring> kDateItems{
    N_(L"Date (e.g. 2010-12-04)"),         N_(L"Year and week (e.g. 2009-53)"),  N_(L"Short day of the week (e.g. Mon,Tue)"),
    N_(L"Long day of the week (e.g. Monday)"), N_(L"Number of day of week (Monday = 1)"), N_(L"Day of year (001 .. 365)"),
    N_(L"Week of year (01 .. 53)"),        N_(L"Day of month (01 .. 31)"),       N_(L"Week of month (1 .. 6)"),
    N_(L"Month of year (01 .. 12)"),       N_(L"Name of month (e.g. January)"), N_(L"Year (e.g. 2010)")};

// Works on its own copy of the items, so the shared lists stay unchanged for the other pages that
// use them. With `front` the additions come first and shift every later index.
std::vector<std::wstring> With(std::vector<std::wstring> items, std::initializer_list<const wchar_t*> more, bool front = false) {
    if (front) items.insert(items.begin(), more.begin(), more.end());
    else items.insert(items.end(), more.begin(), more.end());
    return items;
}

// Item 0 opens the date page instead of giving a placeholder, so Result looks up the others one
// lower: "Filename of task" is item 1 and entry 0 of CommandPlaceholders. The additions for the
// post-execution page must stay at the end to keep these positions.
const std::vector<std::wstring> kCommandItems{N_(L"Date and time"),  N_(L"Filename of task"), N_(L"Destination path"),
                                              N_(L"Name of zip archive"), N_(L"System directory"), N_(L"Backup task path"),
                                              N_(L"Corvane path"),   N_(L"User name"),        N_(L"Password")};
// Both log pages begin with these seven items and share LogNamePlaceholders. The three destination
// items of the backup log page follow as 7 to 9, so the common positions agree.
const std::vector<std::wstring> kLogItems{N_(L"Date (e.g. 2010-12-04)"), N_(L"Time (000000 .. 235959)"),
                                          N_(L"Year and week (e.g. 2009-53)"), N_(L"Year and month (e.g. 2019-07)"),
                                          N_(L"Year (e.g. 2010)"), N_(L"User name"), N_(L"Computer name")};

// The rows stand in the order of the Page enumeration, since the page number is the index. `page`
// must be from 0 to kPages - 1, as there is no range check. The table is built on the first call
// and then kept, so the returned reference stays valid.
const PageSpec& Spec(int page) {
    static const PageSpec specs[TPlaceHolderDialog::kPages] = {
        {296, 0, With(kDateItems, {N_(L"Other")})},
        {290, -1, {N_(L"Time (000000 .. 235959)"), N_(L"Hour (00 .. 23)"), N_(L"Minute (00 .. 59)"), N_(L"Alternating days:"),
                   N_(L"Alternating weeks:"), N_(L"Alternating months:"), N_(L"Alternating years:"), N_(L"Alternating versions:"),
                   N_(L"User name"), N_(L"Computer name"), N_(L"Volume name of source"), N_(L"Backup mode"), N_(L"Other")}},
        {231, -1, {N_(L"My Documents"), N_(L"Application data"), N_(L"User profile"), N_(L"Desktop"), N_(L"Favorites"), N_(L"Program files"),
                   N_(L"Corvane path"), N_(L"User name"), N_(L"Computer name"), N_(L"Other environment variables")}},
        {211, 0, {N_(L"User application data"), N_(L"User local application data"), N_(L"All users profile"), N_(L"Public files"),
                  N_(L"Program files"), N_(L"Common program files"), N_(L"Program files (x86)"), N_(L"Common program files (x86)"),
                  N_(L"Program data")}},
        {171, -1, {N_(L"Task name"), N_(L"User name"), N_(L"Computer name"), N_(L"Start time of action"), N_(L"End time of action"),
                   N_(L"Duration of action"), N_(L"Status of action")}},
        {211, 1, kCommandItems},
        {256, 1, With(kCommandItems, {N_(L"Log file"), N_(L"Backup status")})},
        {231, -1, With(kLogItems, {N_(L"Destination path"), N_(L"Drive of destinatiom"), N_(L"Volume name of destination")})},
        {161, -1, kLogItems},
        {294, -1, With(kDateItems, {N_(L"Device name")}, true)},
    };
    return specs[page];
}

// The largest cycle of the alternating counters: days, weeks, months, years, versions (the
// version cycle takes the edit's own maximum of 99).
constexpr int kCycleMaxima[] = {366, 53, 12, 99, 99};

ui::FormParams PlaceholderFormParams() {
    ui::FormParams params;
    params.caption = L"Insert placeholder";
    params.clientWidth = 248;
    params.clientHeight = 351;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    return params;
}

// Gives the page a field kind starts on. ptTime has no case of its own and gets the date page
// through the default. The time and system pages are not returned here, because they are reached
// by clicks in GroupClick.
TPlaceHolderDialog::Page PageOf(TPhType pt) {
    switch (pt) {
        case ptPath:
            return TPlaceHolderDialog::tsPath;
        case ptMail:
            return TPlaceHolderDialog::tsMail;
        case ptPreEx:
            return TPlaceHolderDialog::tsPreExec;
        case ptPostEx:
            return TPlaceHolderDialog::tsPostExec;
        case ptBuLog:
            return TPlaceHolderDialog::tsBuLog;
        case ptOtherLog:
            return TPlaceHolderDialog::tsOtherLog;
        case ptPortable:
            return TPlaceHolderDialog::tsPortable;
        default:
            return TPlaceHolderDialog::tsDateTime;
    }
}

// Looks up a placeholder with a bounds check: a negative index or one past the end gives an empty
// string, which callers also get when nothing is chosen.
template <size_t N>
std::wstring At(const std::array<const wchar_t*, N>& table, int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : L"";
}

}  // namespace

TPlaceHolderDialog::TPlaceHolderDialog() : ui::Form(PlaceholderFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    pnBottom.Create(*this, {.bounds = {0, 300, 248, 51}, .align = ui::Align::Bottom});
    const unsigned rt = ui::akRight | ui::akTop;
    CreateOkCancel(pnBottom, OKBtn, CancelBtn, imlGlyphs, {60, 8, 80, 36}, {145, 8, 96, 36}, rt);
    // All pages are created up front and fill the same area, so only one may be visible at a time.
    // The date page starts visible, in line with the initial value of active_.
    for (int p = 0; p < kPages; ++p) {
        const PageSpec& spec = Spec(p);
        pages_[p] = std::make_unique<ui::Panel>();
        pages_[p]->Create(*this, {.bounds = {0, 0, 248, 300}, .align = ui::Align::Client, .visible = p == tsDateTime});
        groups_[p] = std::make_unique<ui::RadioGroup>();
        groups_[p]->Create(*pages_[p], {.bounds = {4, 4, 239, spec.height},
                                        .anchors = ui::akLeft | ui::akTop | ui::akRight,
                                        .caption = L"Placeholder for",
                                        .items = spec.items,
                                        .itemIndex = spec.preselected});
        // `p` is captured by value because the handler runs long after the loop variable is gone.
        groups_[p]->OnClick = [this, p] { GroupClick(static_cast<Page>(p)); };
    }
    // The number field and its up-down belong to the time page and start hidden; TimeItemChosen
    // shows them beside an alternating item.
    reCycle.Create(*pages_[tsTime], {.bounds = {160, 0, 27, 21}, .visible = false, .value = 2, .minValue = 2,
                                     .maxValue = 99});
    udCycle.Create(*pages_[tsTime], {.visible = false});
    udCycle.SetAssociate(&reCycle);
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Shows one page, hides the rest and fits the form to it. The height is the scaled group height
// plus five percent, plus the button panel: with a group of 296 and a panel of 51 pixels that is
// 311 + 51 = 362. Setting active_ here is what makes Result read the right group.
void TPlaceHolderDialog::SetPage(Page page) {
    for (int p = 0; p < kPages; ++p) pages_[p]->SetVisible(p == page);
    active_ = page;
    SetClientHeight(MulDiv(Scale(Spec(page).height), 105, 100) + pnBottom.Height());
    FitWidthTo(page);
    Realign();
}

// A translated item can be longer than the designed width allows: the dialog and the page's
// radio buttons grow to the widest item, never shrink.
void TPlaceHolderDialog::FitWidthTo(Page page) {
    ui::RadioGroup& group = *groups_[page];
    int widest = 0;
    for (int i = 0; i < group.Count(); ++i) {
        ui::RadioButton& item = group.Button(i);
        // WM_GETFONT returns null for a control that uses the system font, so the item's own font
        // handle serves as the fallback.
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(item.Handle(), WM_GETFONT, 0, 0));
        widest = std::max<int>(widest, ui::MeasureText(font ? font : item.FontHandle(), item.Text()).cx);
    }
    // The round box and its gap before the text, then the group's and the form's margins.
    const int buttonWidth = widest + Scale(20);
    // The first button stands for the width of them all. With a widest text of 230 pixels, a
    // margin of 20 and buttons of 225, the form grows by 25. An empty group gives 0 and leaves the
    // width alone.
    const int grow = buttonWidth - (group.Count() > 0 ? group.Button(0).Width() : buttonWidth);
    if (grow <= 0) return;
    // The form grows first and is realigned, so that the page has room before the buttons take
    // their new width.
    SetClientWidth(ClientSize().cx + grow);
    Realign();
    for (int i = 0; i < group.Count(); ++i) {
        ui::RadioButton& item = group.Button(i);
        item.SetBounds(item.Left(), item.Top(), buttonWidth, item.Height());
    }
}

// Items 3 to 7 are the alternating counters and need a cycle length; for the others the number
// field and its up-down are hidden. The range must match the captions of the time page and the
// five entries of kCycleMaxima.
void TPlaceHolderDialog::TimeItemChosen(int item) {
    const bool cycle = item >= 3 && item <= 7;
    reCycle.SetVisible(cycle);
    udCycle.SetVisible(cycle);
    if (!cycle) return;
    const int count = static_cast<int>(Spec(tsTime).items.size());
    const int groupHeight = groups_[tsTime]->Height();
    // Puts the field level with the chosen item by dividing the group's height into one part more
    // than it has items. With 13 items and a height of 290, item 3 gives 4 * 290 / 14 - 5, rounded
    // to 78.
    const int top = static_cast<int>(std::nearbyint((item + 1) * static_cast<double>(groupHeight) / (count + 1) - 5));
    reCycle.SetBounds(reCycle.Left(), groups_[tsTime]->Top() + top, reCycle.Width(), reCycle.Height());
    // Item 4, the weeks, takes entry 1 and so allows up to 53.
    reCycle.SetMaxValue(kCycleMaxima[item - 3]);
    udCycle.SetAssociate(&reCycle);
}

// Handles the items that open another page. On the date, time and path pages that is the last
// item, while on the two command pages it is item 0. The other pages need no action on a click,
// since Result reads the selection when the dialog closes.
void TPlaceHolderDialog::GroupClick(Page page) {
    const int item = groups_[page]->ItemIndex();
    const int last = static_cast<int>(Spec(page).items.size()) - 1;
    switch (page) {
        case tsDateTime:
            if (item == last) {
                SetPage(tsTime);
                // The time page starts without a selection, so its first item is chosen here.
                // TimeItemChosen(0) also hides a number field left visible by an earlier visit.
                groups_[tsTime]->SetItemIndex(0);
                TimeItemChosen(0);
            }
            break;
        case tsTime:
            if (item == last) {
                SetPage(tsDateTime);
                // Without this the date page would come back with "Other" still selected, and
                // Result would return an empty text.
                groups_[tsDateTime]->SetItemIndex(0);
            } else {
                TimeItemChosen(item);
            }
            break;
        case tsPath:
            if (item == last) SetPage(tsSystem);
            break;
        case tsPreExec:
        case tsPostExec:
            // The date page then supplies the answer in place of the command page, and no click
            // leads back from there.
            if (item == 0) SetPage(tsDateTime);
            break;
        default:
            break;
    }
}

std::wstring TPlaceHolderDialog::Result() {
    const int item = groups_[active_]->ItemIndex();
    if (item < 0) return {};
    switch (active_) {
        case tsDateTime:
            // Item 12 is "Other" and has no placeholder, so it is kept away from the table.
            return item < 12 ? At(DatePlaceholders, item) : L"";
        case tsTime: {
            std::wstring text = item < 12 ? At(TimePlaceholders, item) : L"";
            // A '#' in the template marks one that takes the cycle length, which replaces each
            // '?'. The search resumes behind the inserted digits: with the value 14 it goes on two
            // characters after the replaced mark.
            if (text.find(L'#') != std::wstring::npos) {
                const std::wstring value = std::to_wstring(reCycle.Value());
                for (size_t at = text.find(L'?'); at != std::wstring::npos; at = text.find(L'?', at + value.size()))
                    text.replace(at, 1, value);
            }
            return text;
        }
        case tsPath:
            // Item 9 opens the system page and gives no text of its own.
            return item < 9 ? At(PathPlaceholders, item) : L"";
        case tsSystem:
            return At(SystemPlaceholders, item);
        case tsMail:
            return At(MailPlaceholders, item);
        case tsPreExec:
        case tsPostExec:
            return item > 0 ? At(CommandPlaceholders, item - 1) : L"";
        case tsBuLog:
        case tsOtherLog:
            return At(LogNamePlaceholders, item);
        case tsPortable:
            return At(DevicePlaceholders, item);
        default:
            return {};
    }
}

// The page is set before the form is positioned, because it decides the form's size. An empty
// result means either Cancel or OK without a usable selection, and the caller cannot tell the two
// apart.
std::wstring TPlaceHolderDialog::Execute(POINT pos, TPhType pt, const std::wstring& action) {
    SetPage(PageOf(pt));
    if (pt == ptMail) groups_[tsMail]->SetText(i18n::Gettext(L"Placeholder for") + L" " + action);
    SetFormPosition(*this, pos, false);
    if (ShowModal() != ui::mrOk) return {};
    return Result();
}

// Each call builds a new dialog, so selections and a grown width do not carry over to the next
// one.
std::wstring SelectPlaceholder(POINT pos, TPhType pt, const std::wstring& action) {
    TPlaceHolderDialog dialog;
    return dialog.Execute(pos, pt, action);
}
