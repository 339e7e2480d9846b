// The mail dialog's context menu on its history boxes and the pruning of their histories.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "platform/i18n/Translate.h"
#include "suite/controls/MenuUtils.h"
#include "suite/controls/lists/EditHistListDlg.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/mail/MailDlg.h"

std::vector<ui::ComboBox*> TMailDialog::HistoryBoxes() { return {&cbServer, &cbUser, &cbSubject, &cbSender, &cbReplyTo}; }

void TMailDialog::CreateHistoryMenu() {
    PixelsPerInchOnCreate = Dpi();
    pmHistory.Add({.caption = _(L"Edit list ..."), .onClick = [this] {
                       if (menuBox_) EditHistoryOf(*menuBox_);
                   }});
    pmHistory.Add({.caption = L"-"});
    pmHistory.Add({.caption = _(L"Cancel")});
    UseStyledPopupMenu(pmHistory, *this, PixelsPerInchOnCreate);
}

// A box's right click lands on its edit field, which would show the edit's own menu: both the
// box and its field are watched. A box may get a new window when its style follows its history,
// so the watch is set again whenever the histories change.
void TMailDialog::WatchHistoryBoxes() {
    const auto boxes = HistoryBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        HWND box = boxes[i]->Handle();
        if (!box) continue;
        SetWindowSubclass(box, HistoryBoxProc, i, reinterpret_cast<DWORD_PTR>(this));
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        if (GetComboBoxInfo(box, &info) && info.hwndItem && info.hwndItem != box)
            SetWindowSubclass(info.hwndItem, HistoryBoxProc, i, reinterpret_cast<DWORD_PTR>(this));
    }
}

LRESULT CALLBACK TMailDialog::HistoryBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    if (msg == WM_CONTEXTMENU) {
        auto* dialog = reinterpret_cast<TMailDialog*>(data);
        const auto boxes = dialog->HistoryBoxes();
        if (id < boxes.size()) {
            // A window procedure is a boundary: the menu's work reports its own errors.
            try {
                dialog->HistoryMenuPopup(*boxes[id], lp);
            } catch (...) {
            }
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, HistoryBoxProc, id);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void TMailDialog::HistoryMenuPopup(ui::ComboBox& box, LPARAM at) {
    POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) p = GetScreenBottomLeft(box);
    menuBox_ = &box;
    pmHistory.Popup(Handle(), p.x, p.y);
    menuBox_ = nullptr;
}

void TMailDialog::EditHistoryOf(ui::ComboBox& box) {
    const bool addresses = &box == &cbSender || &box == &cbReplyTo;
    auto* history = dynamic_cast<THistoryCombo*>(&box);
    if (!addresses && !history) return;
    TObjectList list;
    for (const std::wstring& entry : addresses ? hl : history->HistoryList().Texts()) list.Add(entry);
    if (!PruneHistoryList(GetScreenBottomLeft(box), _(L"Edit list"), box.Hint(), list)) return;
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < list.Count(); ++i) texts.push_back(list[i]);
    if (addresses) {
        hl = texts;
        FillAddressBoxes();
    } else {
        const std::wstring text = history->Text();
        history->AssignList(texts);
        history->SetText(text);
    }
    WatchHistoryBoxes();
}
