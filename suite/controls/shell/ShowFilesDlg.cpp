/*
 * Runs a modal window around a shell list in which the user can open sub-folders and climb back to
 * the starting folder. Show checks the folder, loads it into the list and stores it as RootName
 * before the window opens. Opening a folder in the list and the up button both lead to
 * ShowCurrentFolder, which updates the path label, the hint and the button by comparing the list's
 * path with RootName.
 */
#include "suite/controls/shell/ShowFilesDlg.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/Guard.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";
// Uses the domain that the form also gets as textDomain, so texts set at run time come from the
// same catalogue as the captions.
std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }

ui::FormParams FilesFormParams() {
    ui::FormParams params;
    params.caption = L"Dialog";
    params.clientWidth = 475;
    params.clientHeight = 280;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    params.textDomain = kDomain;
    return params;
}

}  // namespace

TShowFilesDialog::TShowFilesDialog() : ui::Form(FilesFormParams()) {
    // The order gives the image indexes used below: close is 0, folder-up is 1.
    AddBuiltinIcons(imlGlyphs, {L"close", L"folder-up"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    pnTop.Create(*this, {.bounds = {0, 0, 475, 26}, .align = ui::Align::Top});
    // Shows a path, so an ampersand in a folder name must appear as it is and the text must not be
    // translated.
    laFolder.Create(pnTop, {.bounds = {6, 5, 463, 16}, .anchors = ui::akLeft | ui::akTop | ui::akRight,
                            .wordWrap = false, .showAccelChar = false, .translate = false});
    pnBottom.Create(*this, {.bounds = {0, 234, 475, 46}, .align = ui::Align::Bottom});
    btnDirUp.Create(pnBottom, {.bounds = {5, 5, 36, 36}, .hint = L"One directory up", .enabled = false,
                               .images = &imlGlyphs, .imageIndex = 1});
    OKBtn.Create(pnBottom, {.bounds = {355, 5, 115, 36}, .anchors = ui::akTop | ui::akRight, .caption = L"Close",
                            .modalResult = ui::mrOk, .isDefault = true, .layout = blGlyphLeft, .images = &imlGlyphs,
                            .imageIndex = 0});
    SetDefaultButton(&OKBtn);
    SetCancelButton(&OKBtn);
    lvFiles.ShowFolders = true;
    lvFiles.Create(*this, {.align = ui::Align::Client});
    lvFiles.SetColWidths({32, 12, 15, 17});
    lvFiles.OnFolderChange = [this] { ShowCurrentFolder(); };
    btnDirUp.OnClick = [this] { btnDirUpClick(); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Destroys the windows while the member controls and the callbacks that capture this still exist.
TShowFilesDialog::~TShowFilesDialog() { DestroyHandle(); }

void TShowFilesDialog::ShowCurrentFolder() {
    const std::wstring folder = lvFiles.FolderPath();
    laFolder.SetText(folder);
    lvFiles.SetHint(Tr(L"Directory:") + L" " + folder);
    btnDirUp.SetEnabled(!SameDirName(folder, RootName));
}

void TShowFilesDialog::btnDirUpClick() {
    // Tested here as well as through the button's state, so a call from elsewhere cannot climb
    // above RootName either.
    if (!SameDirName(lvFiles.FolderPath(), RootName)) {
        lvFiles.GoUp();
        ShowCurrentFolder();
    }
    btnDirUp.SetEnabled(!SameDirName(lvFiles.FolderPath(), RootName));
}

void TShowFilesDialog::Show(const std::wstring& ATitle, const std::wstring& Dir) {
    SetCaption(ATitle.empty() ? Tr(L"Show files") : ATitle);
    // An empty name counts as missing without asking the file system. The conditions run in order,
    // so the list is only loaded with something that exists and is a directory.
    const DWORD attributes = Dir.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(Dir);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !lvFiles.SetFolderPath(Dir)) {
        ErrorDialog(SafeFormat(Tr(L"Directory not found:\r\n%s!"), {Dir}));
        return;
    }
    // Must be set before ShowModal, as each later test for the top folder compares with it.
    RootName = AppendPathDelimiter(Dir);
    laFolder.SetText(Dir);
    lvFiles.SetHint(Tr(L"Directory:") + L" " + Dir);
    btnDirUp.SetEnabled(false);
    ShowModal();
}

bool TShowFilesDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    const bool handled = Form::HandleMessage(msg, wp, lp, result);
    // WM_SIZE can arrive before the list has been created. The name column takes what the others
    // leave: 12 + 15 + 17 is 44, and 4 more characters stay spare, so a list 100 characters wide
    // gets a name column of 52.
    if (msg == WM_SIZE && lvFiles.Handle())
        ui::Guard(L"FormResize", [this] { lvFiles.SetColWidths({lvFiles.WidthInChars() - 48, 12, 15, 17}); });
    return handled;
}

void ShowDirectoryFiles(const std::wstring& ATitle, const std::wstring& Dir) {
    TShowFilesDialog dialog;
    dialog.Show(ATitle, Dir);
}
