// The main window's pictures: the glyphs of the small buttons and the icons of the command
// buttons, from the icon group "default", drawn for the window's DPI and again when it changes.
#include "programs/quilmar/main/QmMain.h"

#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

void TMainForm::LoadImages() {
    AddBuiltinIcons(imlGlyphs, {L"contact", L"documents", L"dir-sel", L"drive", L"placeholder", L"key", L"app-edit", L"mail"});
    AddBuiltinIcons(imlIcons, {L"backup-run", L"doc-view", L"calendar", L"backup-shortcut", L"arrow-rev-green", L"folder-up",
                               L"info-blue", L"query-green", L"switchoff"});
    LoadDefaultZipIcons({&imlGlyphs, &imlIcons});
}

void TMainForm::ScaleForDpi(int oldDpi, int newDpi) {
    imlGlyphs.Rescale(newDpi);
    imlIcons.Rescale(newDpi);
    ScaleComboItemHeights(*this, oldDpi, newDpi);
    // A list box keeps whole rows, so its height is set again to end with its edit button.
    for (auto [box, button] : {std::pair<ui::ListBox*, TNxButton*>{&lbExcludedFiles, &bbEditFiles}, {&lbExcludedTypes, &bbEditTypes}})
        if (box->Handle() && button->Handle()) {
            const RECT b = button->BoundsRect();
            box->SetBounds(box->Left(), box->Top(), box->Width(), b.bottom - box->Top());
        }
    for (TNxButton* b : {&bbProfile, &bbShowFiles, &btDest, &btnVolume, &btnPlaceholder, &btnCryptPassword, &MailBtn, &bbEditFiles,
                         &bbEditTypes, &bbBackup, &bbShowLog, &bbWinTask, &bbBackupShortcut, &bbRestore, &bbMove, &bbInfo, &bbHelp,
                         &bbQuit})
        if (b->Handle()) InvalidateRect(b->Handle(), nullptr, TRUE);
}
