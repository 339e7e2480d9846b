#pragma once
// The placeholder picker: one page of radio buttons per kind of field, from which the user
// picks one placeholder; the caller inserts the returned text into its field.
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/core/ui/WinUtils.h"

enum TPhType { ptTime, ptPath, ptMail, ptPreEx, ptPostEx, ptBuLog, ptOtherLog, ptPortable };

class TPlaceHolderDialog : public ui::Form {
public:
    // The pages, in this order (two are reached only from other pages).
    enum Page { tsDateTime, tsTime, tsPath, tsSystem, tsMail, tsPreExec, tsPostExec, tsBuLog, tsOtherLog, tsPortable, kPages };

    TPlaceHolderDialog();

    // The chosen placeholder, or empty on Cancel. `action` names the mail page's field.
    std::wstring Execute(POINT pos, TPhType pt, const std::wstring& action);

    Page ActivePage() const noexcept { return active_; }
    ui::RadioGroup& Group(Page page) { return *groups_[page]; }
    // The placeholder of the active page's selected item; empty when none is selected.
    std::wstring Result();

    ui::ImageList imlGlyphs{24};
    std::array<std::unique_ptr<ui::Panel>, kPages> pages_;
    std::array<std::unique_ptr<ui::RadioGroup>, kPages> groups_;
    TRangeEdit reCycle;
    TNumUpDown udCycle;
    ui::Panel pnBottom;
    TNxButton OKBtn, CancelBtn;

private:
    void SetPage(Page page);
    void FitWidthTo(Page page);
    void GroupClick(Page page);
    void TimeItemChosen(int item);

    Page active_ = tsDateTime;
};

std::wstring SelectPlaceholder(POINT pos, TPhType pt, const std::wstring& action);
