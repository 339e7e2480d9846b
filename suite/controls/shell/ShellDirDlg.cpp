/*
 * Shows a modal folder chooser whose tree, text field, OK button, free-space label and optional
 * file list have to agree. A call enters through ExecuteShellDirDialog, which makes one kept form
 * on first use, loads its INI section and runs Execute on it. Execute points the tree at the
 * starting folder and copies the tree's path to the field; after that, tree changes reach the
 * field through ShellTreeViewChange and typed text goes back through cbxSelectedDirChange. The
 * flag settingField_ and the focus test in FieldHasFocus keep the two directions from feeding each
 * other. DirList holds the recent folders, newest first, and SaveToIni stores them once ShowModal
 * returns.
 */
#include "suite/controls/shell/ShellDirDlg.h"

#include <algorithm>
#include <memory>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/text/NumberUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";
std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }
// Bounds both the list in AddDirToHistory and the keys LoadFromIni reads, History0 to History14.
constexpr size_t kHistoryMax = 15;
// The designed width of the tree half (at 96 DPI): the narrowest in which its bottom controls fit.
constexpr int kDirWidth = 408;

// INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would make a missing path
// look like a folder; the value has to be ruled out first. An empty path takes the same way out
// without asking the system.
bool IsFolder(const std::wstring& path) {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ui::FormParams ChooserFormParams() {
    ui::FormParams params;
    params.caption = L"Select directory";
    // The designed sizes add up: 408 for the tree half, 3 for the splitter and 390 for the file
    // list make 801, and 341 above the bottom panel's 103 makes 444. Change them together with the
    // bounds in CreateControls.
    params.clientWidth = 801;
    params.clientHeight = 444;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

struct IniPlace {
    std::wstring file, section;
};

IniPlace& RememberedIni() {
    static IniPlace place;
    return place;
}

// Made by the first call and holding null until ExecuteShellDirDialog fills it, so asking for the
// chooser does not create the form.
std::unique_ptr<TShellDirDialog>& KeptChooser() {
    static std::unique_ptr<TShellDirDialog> chooser;
    return chooser;
}

}  // namespace

// The path gets a closing delimiter because Windows' free-space query wants one on a share name
// such as \\server\share. An empty path or a failed query gives an empty text, which simply blanks
// the label.
std::wstring GetVolumeHint(const std::wstring& Dir) {
    ULARGE_INTEGER free{}, total{};
    if (Dir.empty() || !sysfile::DiskFreeSpace(AppendPathDelimiter(Dir), &free, &total, nullptr)) return {};
    return SizeToStr(static_cast<std::int64_t>(free.QuadPart), false, false, L'\0') + Tr(L" free of ") +
           SizeToStr(static_cast<std::int64_t>(total.QuadPart), false, false, L'\0');
}

TShellDirDialog::TShellDirDialog() : ui::Form(ChooserFormParams()) {
    AddBuiltinIcons(SVGImgLst48, {L"computer", L"desktop", L"documents", L"net"});
    // The order of the names fixes the image indexes used in CreateControls: 0 is ok, 1 cancel, 2
    // folder-new, 3 folder-up and 4 folder-home. A new icon belongs at the end.
    AddBuiltinIcons(SVGImgLst24, {L"ok", L"cancel", L"folder-new", L"folder-up", L"folder-home"});
    LoadZipIcons(L"dialogs", {&SVGImgLst24, &SVGImgLst48});
    SVGImgLst24.Rescale(Dpi());
    SVGImgLst48.Rescale(Dpi());
    PixelsPerInchOnCreate = Dpi();
    CreateControls();
    BuildPopupMenu();
    RECT r{};
    GetWindowRect(Handle(), &r);
    // Centres the window on the primary screen as a starting position; LoadFromIni runs after the
    // constructor and may move it.
    SetLeftTop((GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](WORD key, bool& handled) { FormKeyDown(key, handled); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        SVGImgLst24.Rescale(newDpi);
        SVGImgLst48.Rescale(newDpi);
    };
}

// The window goes while the member controls still exist. Left to the base class, this would happen
// after the members had been destroyed.
TShellDirDialog::~TShellDirDialog() { DestroyHandle(); }

void TShellDirDialog::CreateControls() {
    // Alignment follows creation order here as well: the list half takes the right edge, the
    // splitter settles beside it, and PanelLeft fills what remains. The tree half therefore
    // absorbs a change of the form's width.
    PanelRight.Create(*this, {.bounds = {kDirWidth + 3, 0, 390, 444}, .align = ui::Align::Right});
    ShellListView.Create(PanelRight, {.align = ui::Align::Client});
    Splitter.Create(*this, {.bounds = {kDirWidth, 0, 3, 444}, .align = ui::Align::Right, .minSize = 1});
    Splitter.OnMoved = [this] { FormResize(); };
    PanelLeft.Create(*this, {.align = ui::Align::Client});
    // Aligned in the order made: the bottom panel first, so that it spans the whole half under
    // the root buttons and its controls anchored right stay at the half's right edge.
    Panel1.Create(PanelLeft, {.bounds = {0, 341, kDirWidth, 103}, .align = ui::Align::Bottom});
    panRoot.Create(PanelLeft, {.bounds = {0, 0, 96, 341}, .align = ui::Align::Left, .border = true});
    // Places the buttons 81 apart from 1 downwards, so the four start at 1, 82, 163 and 244 and
    // the last ends at 325, within the panel's 341. The index is the place on screen, not the
    // icon: the image list starts with the computer, so place 0 (Desktop) takes image 1 and place
    // 2 (Computer) takes image 0.
    const auto rootButton = [this](TNxSpeedButton& button, int index, const wchar_t* caption) {
        button.Create(panRoot, {.bounds = {0, 1 + 81 * index, 94, 81}, .caption = caption, .groupIndex = 1,
                                .flat = true, .images = &SVGImgLst48, .imageIndex = index == 0 ? 1 : index == 1 ? 2
                                                                                             : index == 2 ? 0 : 3});
    };
    rootButton(spbDesktop, 0, N_(L"Desktop"));
    rootButton(spbMyFiles, 1, N_(L"Documents"));
    rootButton(spbComputer, 2, N_(L"Computer"));
    rootButton(spbNetwork, 3, N_(L"Network"));
    ShellTreeView.Create(PanelLeft, {.align = ui::Align::Client, .showLines = false});
    Label1.Create(Panel1, {.bounds = {5, 22, 200, 16}, .caption = L"Directory:"});
    const unsigned rightBottom = ui::akRight | ui::akBottom;
    spbHome.Create(Panel1, {.bounds = {300, 4, 31, 31}, .anchors = rightBottom, .hint = L"Go to default folder",
                            .flat = true, .images = &SVGImgLst24, .imageIndex = 4});
    spbNew.Create(Panel1, {.bounds = {334, 4, 31, 31}, .anchors = rightBottom, .hint = L"Create new folder",
                           .flat = true, .images = &SVGImgLst24, .imageIndex = 2});
    spbUp.Create(Panel1, {.bounds = {368, 4, 31, 31}, .anchors = rightBottom, .hint = L"One folder up", .flat = true,
                          .images = &SVGImgLst24, .imageIndex = 3});
    cbxSelectedDir.Create(Panel1, {.bounds = {5, 40, 393, 22}, .anchors = ui::akLeft | ui::akRight | ui::akBottom,
                                   .hint = L"Directory", .style = ui::ComboStyle::DropDown, .dropDownCount = 15});
    cbxFiles.Create(Panel1, {.bounds = {5, 68, 150, 17}, .anchors = ui::akLeft | ui::akBottom,
                             .caption = L"Show files"});
    // The text comes from GetVolumeHint, which has already translated its words, so the form must
    // not translate it again.
    laVolHint.Create(Panel1, {.bounds = {5, 86, 200, 15}, .anchors = ui::akLeft | ui::akBottom, .wordWrap = false,
                              .translate = false});
    btbOK.Create(Panel1, {.bounds = {222, 66, 71, 31}, .anchors = rightBottom, .caption = L"OK",
                          .modalResult = ui::mrOk, .isDefault = true, .layout = blGlyphLeft, .images = &SVGImgLst24,
                          .imageIndex = 0});
    btbCancel.Create(Panel1, {.bounds = {297, 66, 101, 31}, .anchors = rightBottom, .caption = L"Cancel",
                              .modalResult = ui::mrCancel, .isCancel = true, .layout = blGlyphLeft,
                              .images = &SVGImgLst24, .imageIndex = 1});
    // Made in the order their alignment needs; the Tab key follows the screen: the left half,
    // its tree before the row under it, then the file list on the right.
    SetWindowPos(Panel1.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(PanelRight.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetDefaultButton(&btbOK);
    SetCancelButton(&btbCancel);
    SetActiveControl(&ShellTreeView);

    spbDesktop.OnClick = [this] { SetRoot(L"rfDesktop", &spbDesktop); };
    spbMyFiles.OnClick = [this] { SetRoot(L"rfPersonal", &spbMyFiles); };
    spbComputer.OnClick = [this] { SetRoot(L"rfMyComputer", &spbComputer); };
    spbNetwork.OnClick = [this] { SetRoot(L"rfNetwork", &spbNetwork); };
    spbHome.OnClick = [this] { spbHomeClick(); };
    spbNew.OnClick = [this] { spbNewClick(); };
    spbUp.OnClick = [this] { spbUpClick(); };
    ShellTreeView.OnFolderChange = [this] { ShellTreeViewChange(); };
    cbxSelectedDir.OnChange = [this] { cbxSelectedDirChange(); };
    // A tick set while the form is hidden, as LoadFromIni does, changes no layout here; Execute
    // calls ShowFileList itself before the form appears.
    cbxFiles.OnClick = [this] {
        if (Visible()) ShowFileList(cbxFiles.Checked());
    };
    // The field's text enters the history as it stands, while Execute adds the closing delimiter
    // only to the path it returns.
    btbOK.OnClick = [this] { AddDirToHistory(cbxSelectedDir.Text()); };
    ShellTreeView.OnRightClick = [this](POINT at) { PopupMenuPopup(at); };
}

// Moves the tree and presses the matching button in one step. The buttons share one group; a null
// button would leave their state as it is.
void TShellDirDialog::SetRoot(const wchar_t* root, TNxSpeedButton* down) {
    ShellTreeView.SetRoot(root);
    if (down) down->SetDown(true);
}

// The focus normally sits in the combo box's inner edit window, not in the combo box itself, so
// its child windows have to be tested too.
bool TShellDirDialog::FieldHasFocus() const {
    HWND focus = GetFocus();
    return focus && (focus == cbxSelectedDir.Handle() || IsChild(cbxSelectedDir.Handle(), focus));
}

// The flag makes cbxSelectedDirChange return at once, so a text set by the program does not send
// the tree navigating again. It is a plain flag, not a counter: on return it is false whatever it
// was before.
void TShellDirDialog::SetDirectoryField(const std::wstring& text) {
    settingField_ = true;
    cbxSelectedDir.SetText(text);
    settingField_ = false;
}

void TShellDirDialog::UpdateVolumeHint() { laVolHint.SetText(GetVolumeHint(cbxSelectedDir.Text())); }

// Asks the file system about the text itself, so a virtual folder, a half-typed path or an empty
// field disables the button.
void TShellDirDialog::UpdateOkButton() { btbOK.SetEnabled(IsFolder(cbxSelectedDir.Text())); }

// Dir is both the starting folder and the result. It is overwritten only when the dialog ends with
// OK, so after a cancel the caller still has its old value.
bool TShellDirDialog::Execute(const std::wstring& ATitle, bool Hidden, bool FileView, bool ZipAsFiles,
                              const std::wstring& HomeDir, std::wstring& Dir) {
    SetCaption(ATitle);
    FDefaultDir = HomeDir;
    // The display options come before NavigateTo, because setting the root builds the tree and
    // they have to be in place by then.
    ShellTreeView.ShowHidden = ShellListView.ShowHidden = Hidden;
    // An archive belongs to one half only: counted as a file it is left out of the tree and shown
    // in the list, otherwise the other way round.
    ShellTreeView.ShowZip = !ZipAsFiles;
    ShellListView.ShowZip = ZipAsFiles;
    NavigateTo(Dir);
    // Read back from the tree instead of copied from Dir, since NavigateTo may have ended in
    // another folder when Dir does not exist.
    SetDirectoryField(ShellTreeView.Path());
    UpdateVolumeHint();
    cbxFiles.SetVisible(FileView);
    // Without FileView the list stays hidden even if the box is ticked; the tick itself is kept
    // and still saved.
    ShowFileList(FileView && cbxFiles.Checked());
    const int result = ShowModal();
    // Runs after a cancel too, so position, widths and history changes are kept either way.
    SaveToIni();
    if (result != ui::mrOk) return false;
    Dir = AppendPathDelimiter(cbxSelectedDir.Text());
    return true;
}

// Picks the root from the form of the path: C:\Work opens under Computer, \\server\share under
// Network. An empty Dir falls back to the default folder and, if that is empty as well, to the
// bare Desktop root. A path that is not an existing folder is replaced by the documents folder, or
// by the current directory when that is unknown.
void TShellDirDialog::NavigateTo(const std::wstring& Dir) {
    std::wstring s = Dir.empty() ? FDefaultDir : Dir;
    if (s.empty()) {
        SetRoot(L"rfDesktop", &spbDesktop);
        return;
    }
    spbComputer.SetDown(true);
    const wchar_t* root = L"rfMyComputer";
    if (IsFolder(s)) {
        if (s.rfind(L"\\\\", 0) == 0) {
            root = L"rfNetwork";
            spbNetwork.SetDown(true);
        }
    } else {
        s = GetShellDocumentsFolder();
        if (s.empty()) {
            s = rtl::ExpandFileName(L".");
        }
    }
    // The tree is built at once (no wait for a background load is needed).
    ShellTreeView.SetRoot(root);
    if (!s.empty()) ShellTreeView.SetPath(s);
    if (HTREEITEM selected = ShellTreeView.Selected()) {
        ShellTreeView.Expand(selected);
        ShellTreeView.MakeVisible(selected);
    }
}

void TShellDirDialog::ShowFileList(bool Show) {
    if (Show) {
        // Summed before the panels appear, so that the tree half keeps its present width and the
        // form grows by the other two: 408 + 3 + 390 gives 801 in the designed sizes. If the list
        // is already showing, the sum equals the present width and nothing moves.
        const int edge = PanelLeft.Width() + Splitter.Width() + PanelRight.Width();
        PanelRight.SetVisible(true);
        Splitter.SetVisible(true);
        if (PCIDLIST_ABSOLUTE folder = ShellTreeView.PidlOf(ShellTreeView.Selected())) ShellListView.SetFolder(folder);
        if (IsFolder(cbxSelectedDir.Text())) ShellTreeView.SetPath(cbxSelectedDir.Text());
        SetClientWidth(edge);
    } else {
        // The form shrinks to the tree half alone, which leaves the tree's own width as it was.
        const int width = PanelLeft.Width();
        PanelRight.SetVisible(false);
        Splitter.SetVisible(false);
        SetClientWidth(width);
    }
    Realign();
    if (!FieldHasFocus()) SetDirectoryField(ShellTreeView.Path());
    UpdateVolumeHint();
    UpdateOkButton();
}

void TShellDirDialog::ShellTreeViewChange() {
    HTREEITEM selected = ShellTreeView.Selected();
    if (!selected) {
        laVolHint.SetText(L"");
        return;
    }
    // Comes before the test for the active window, so the file list follows the tree even while
    // the dialog is not active.
    if (PanelRight.Visible()) ShellListView.SetFolder(ShellTreeView.PidlOf(selected));
    // A change made while the dialog is not the active window, such as the navigation before
    // ShowModal, leaves the field alone; Execute fills it itself.
    if (GetActiveWindow() != Handle()) return;
    btbOK.SetEnabled(ShellTreeView.IsFileSystem(selected));
    // The field the user is typing in is never overwritten.
    if (FieldHasFocus()) return;
    std::wstring path = ShellTreeView.PathOf(selected);
    // A folder shortcut is a directory that holds a file named target.lnk. The field shows the
    // folder it points to; when that file is missing or cannot be read, the directory's own path
    // stays.
    if (ShellTreeView.IsLink(selected)) {
        const std::wstring link = AppendPathDelimiter(path) + L"target.lnk";
        std::wstring target, arguments, workDir, description;
        if (sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES &&
            ReadShellLink(link, target, arguments, workDir, description))
            path = target;
    }
    SetDirectoryField(path);
    UpdateVolumeHint();
}

void TShellDirDialog::cbxSelectedDirChange() {
    if (settingField_) return;
    const int index = cbxSelectedDir.ItemIndex();
    // An entry picked while the focus is elsewhere is followed even if its folder has gone, in
    // which case NavigateTo goes to its fallback. The OK button and the volume text below still
    // judge the entry itself.
    const bool chosen = index >= 0 && !FieldHasFocus();
    // With an entry selected, the text is taken from the list, because a combo box can report the
    // choice before its field shows it.
    const std::wstring text = index >= 0 ? cbxSelectedDir.Item(index) : cbxSelectedDir.Text();
    // While typing, the tree follows only a text that names an existing folder.
    if (chosen || IsFolder(text)) NavigateTo(text);
    btbOK.SetEnabled(IsFolder(text));
    laVolHint.SetText(GetVolumeHint(text));
}

void TShellDirDialog::FormShow() {
    FitFormIntoMonitorWorkArea(*this);
    spbHome.SetVisible(!FDefaultDir.empty());
    spbHome.SetHint(Tr(L"Default: ") + FDefaultDir);
    FillHistoryItems();
    // Without a history there is nothing to drop down: the field shows no button then.
    cbxSelectedDir.SetStyle(DirList.empty() ? ui::ComboStyle::Simple : ui::ComboStyle::DropDown);
    const std::wstring text = cbxSelectedDir.Text();
    if (IsFolder(text)) ShellTreeView.SetPath(text);
    UpdateOkButton();
    ShellTreeView.MakeVisible(ShellTreeView.Selected());
    ShellTreeView.SetFocus();
}

void TShellDirDialog::FormResize() {
    if (!Visible() || !cbxFiles.Checked()) return;
    // The three fixed columns take 12 + 15 + 17 = 44 characters and the name column the rest less
    // 4, so a list 100 characters wide gets 52, 12, 15 and 17. At 48 characters or fewer the first
    // value is not positive and SetColWidths leaves the name column as it is.
    ShellListView.SetColWidths({ShellListView.WidthInChars() - 48, 12, 15, 17});
}

// A folder already listed, compared without regard to case, moves to the front in its new
// spelling. Only a new one can push out the oldest: with 15 entries the last is dropped before the
// insertion, so the list stays at 15.
void TShellDirDialog::AddDirToHistory(const std::wstring& S) {
    if (S.empty()) return;
    const auto same = [&S](const std::wstring& entry) { return rtl::SameText(entry, S); };
    if (auto it = std::find_if(DirList.begin(), DirList.end(), same); it != DirList.end()) {
        DirList.erase(it);
    } else if (DirList.size() >= kHistoryMax) {
        DirList.pop_back();
    }
    DirList.insert(DirList.begin(), S);
    FillHistoryItems();
}

void TShellDirDialog::FillHistoryItems() {
    // Emptying a drop-down combo's list empties its field too: keep the field's text.
    const std::wstring text = cbxSelectedDir.Text();
    cbxSelectedDir.Clear();
    for (const auto& entry : DirList) cbxSelectedDir.Add(entry);
    SetDirectoryField(text);
}

void TShellDirDialog::RemoveDirFromHistory(const std::wstring& S) {
    const auto same = [&S](const std::wstring& entry) { return rtl::SameText(entry, S); };
    DirList.erase(std::remove_if(DirList.begin(), DirList.end(), same), DirList.end());
    FillHistoryItems();
    // The newest remaining entry moves into the field under the flag, so the tree does not
    // navigate to it. With no entry left, the field keeps its text.
    if (!DirList.empty()) {
        settingField_ = true;
        cbxSelectedDir.SetItemIndex(0);
        settingField_ = false;
    }
}

void TShellDirDialog::LoadFromIni(const std::wstring& IniName, const std::wstring& Section) {
    // Kept even when the file does not exist yet, so that SaveToIni knows where to write on the
    // first close.
    FIniName = IniName;
    FIniSection = Section;
    if (Section.empty() || sysfile::Attributes(IniName) == INVALID_FILE_ATTRIBUTES) return;
    try {
        const rtl::MemIniFile ini(IniName);
        DirList.clear();
        for (size_t i = 0; i < kHistoryMax; ++i) {
            const std::wstring entry = ini.ReadString(Section, L"History" + std::to_wstring(i), L"");
            // Empty or absent keys are skipped, so the list has no gaps and the next save numbers
            // it afresh from 0.
            if (!entry.empty()) DirList.push_back(entry);
        }
        RECT r{};
        GetWindowRect(Handle(), &r);
        const int top = ini.ReadInteger(Section, L"Top", 0);
        const int left = ini.ReadInteger(Section, L"Left", r.left);
        // A stored width below what the bottom controls need is raised: 300 becomes 408 at 96 DPI.
        const int dirWidth = std::max(ini.ReadInteger(Section, L"DirWidth", PanelLeft.Width()), UsableDirWidth());
        const int fileWidth = ini.ReadInteger(Section, L"FileWidth", PanelRight.Width());
        // The list's width is set first; the client width is then the sum of all three parts,
        // which leaves exactly dirWidth for the tree half when Realign runs.
        PanelRight.SetBounds(PanelRight.Left(), PanelRight.Top(), fileWidth, PanelRight.Height());
        SetClientWidth(dirWidth + Splitter.Width() + fileWidth);
        Realign();
        cbxFiles.SetChecked(ini.ReadBool(Section, L"Fileview", false));
        // Zero stands for no stored position, and the form is then centred instead of placed.
        if (top == 0)
            SetPosition(ui::Position::MainFormCenter);
        else
            SetLeftTop(left, top);
    } catch (const rtl::Exception&) {
        // An unreadable file leaves the defaults.
    }
}

void TShellDirDialog::SaveToIni() {
    if (FIniName.empty() || FIniSection.empty()) return;
    try {
        rtl::MemIniFile ini(FIniName);
        // Folder names may hold any letter: an ANSI or new file is written back in UTF-16.
        KeepUnicodeEncoding(ini);
        // Clears the old keys first; otherwise a history that has become shorter would leave its
        // former last entries behind to be loaded again.
        ini.EraseSection(FIniSection);
        for (size_t i = 0; i < DirList.size(); ++i) ini.WriteString(FIniSection, L"History" + std::to_wstring(i), DirList[i]);
        RECT r{};
        GetWindowRect(Handle(), &r);
        ini.WriteInteger(FIniSection, L"Top", r.top);
        ini.WriteInteger(FIniSection, L"Left", r.left);
        ini.WriteInteger(FIniSection, L"DirWidth", std::max(PanelLeft.Width(), UsableDirWidth()));
        ini.WriteInteger(FIniSection, L"FileWidth", PanelRight.Width());
        ini.WriteBool(FIniSection, L"Fileview", cbxFiles.Checked());
        // The changes are gathered in memory and reach the disk only here.
        ini.UpdateFile();
    } catch (const rtl::Exception&) {
        // Saving the chooser's history is a convenience: a failure is not reported.
    }
}

void TShellDirDialog::ResetPosition() { SetLeftTop(50, 50); }

int TShellDirDialog::UsableDirWidth() const { return Scale(kDirWidth); }

// Has to come before the first ExecuteShellDirDialog: a chooser already made keeps its own file
// and section until FreeShellDirDialog ends it.
void SetShellDirDialogIni(const std::wstring& IniName, const std::wstring& Section) {
    RememberedIni() = {IniName, Section};
}

bool ExecuteShellDirDialog(const std::wstring& ATitle, bool Hidden, bool FileView, bool ZipAsFiles,
                           const std::wstring& HomeDir, std::wstring& Dir) {
    auto& chooser = KeptChooser();
    // The INI section is read only for a new form; later calls go on with the history and geometry
    // it has in memory.
    if (!chooser) {
        chooser = std::make_unique<TShellDirDialog>();
        chooser->LoadFromIni(RememberedIni().file, RememberedIni().section);
    }
    return chooser->Execute(ATitle, Hidden, FileView, ZipAsFiles, HomeDir, Dir);
}

bool ChooseDirectory(const std::wstring& ATitle, bool Hidden, bool FileView, const std::wstring& HomeDir,
                     std::wstring& Dir) {
    return ExecuteShellDirDialog(ATitle, Hidden, FileView, true, HomeDir, Dir);
}

TShellDirDialog* ShellDirDialog() { return KeptChooser().get(); }

// Pointers obtained from ShellDirDialog are invalid after this. A later ExecuteShellDirDialog
// makes a new form and reads the INI section again.
void FreeShellDirDialog() { KeptChooser().reset(); }
