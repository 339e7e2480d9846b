/*
 * Shows a dialog that picks a file manager or another program for a given account, and starts the
 * chosen program under that account. The two Start buttons both close with mrOk and differ only in
 * Mode, which the close check, CheckedProgram and Execute then read. Execute leaves its result in
 * a TAppStart record, and StartAppAsUser takes such a record and does the logon and start.
 * LoadFromIni has to succeed once before the destructor writes entries, history and window
 * placement back.
 */
#include "programs/lunsett/dialogs/LsAppDlg.h"

#include <commctrl.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/files/MemIniFile.h"
#include "programs/lunsett/run/LsLauncher.h"
#include "programs/lunsett/run/LsRun.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/passwords/NewPwdDlg.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/XlFileUtils.h"

namespace lunsett {
namespace {

// Loading and saving both use this prefix; if they differed, the saved history would not be found
// again.
constexpr const wchar_t* kHistoryPrefix = L"App";

ui::FormParams AppFormParams() {
    ui::FormParams params;
    params.caption = L"Start an application under different user account";
    params.clientWidth = 480;
    params.clientHeight = 212;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// An empty entry is turned down before the file system is asked.
bool IsProgramFile(const std::wstring& path) { return !path.empty() && FileExistsXL(path, true); }

}  // namespace

TAppDialog::TAppDialog() : ui::Form(AppFormParams()) {
    // The order fixes the image indexes used below: 0 for the select buttons, 1 for the Start
    // buttons, 2 for Close.
    AddBuiltinIcons(imlGlyphs, {L"doc-open", L"ok", L"close"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned ltr = ui::akLeft | ui::akTop | ui::akRight;
    const unsigned rt = ui::akRight | ui::akTop;
    laAccount.Create(*this, {.bounds = {10, 8, 300, 16}, .caption = L"User account:"});
    edAccount.Create(*this, {.bounds = {10, 25, 250, 21}, .hint = L"User account"});
    // The translated text is a temporary that lives until the end of this statement, which is long
    // enough because SendMessageW returns only after the message was handled.
    SendMessageW(edAccount.Handle(), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(edAccount.Translate(L"User account").c_str()));
    laFileMgr.Create(*this, {.bounds = {10, 56, 300, 16}, .caption = L"User selected file manager"});
    edFileMgr.Create(*this, {.bounds = {10, 75, 340, 21}, .anchors = ltr, .hint = L"User selected file manager"});
    bbSelFileMgr.Create(*this, {.bounds = {355, 68, 34, 34}, .anchors = rt, .hint = L"Select file manager",
                                .images = &imlGlyphs, .imageIndex = 0});
    bbStartFileMgr.Create(*this, {.bounds = {394, 68, 76, 34}, .anchors = rt, .hint = L"Run file manager",
                                  .caption = L"Start", .modalResult = ui::mrOk, .layout = blGlyphLeft,
                                  .images = &imlGlyphs, .imageIndex = 1});
    laApp.Create(*this, {.bounds = {10, 110, 300, 16}, .caption = L"Other application"});
    cbApp.Create(*this, {.bounds = {10, 129, 340, 21}, .anchors = ltr, .hint = L"Other application",
                         .style = ui::ComboStyle::DropDown, .dropDownCount = 15});
    bbSelApp.Create(*this, {.bounds = {355, 122, 34, 34}, .anchors = rt, .hint = L"Select application",
                            .images = &imlGlyphs, .imageIndex = 0});
    bbStartApp.Create(*this, {.bounds = {394, 122, 76, 34}, .anchors = rt, .hint = L"Run selected application",
                              .caption = L"Start", .modalResult = ui::mrOk, .layout = blGlyphLeft,
                              .images = &imlGlyphs, .imageIndex = 1});
    CloseBtn.Create(*this, {.bounds = {370, 170, 100, 34}, .anchors = ui::akRight | ui::akBottom, .caption = L"Close",
                            .modalResult = ui::mrCancel, .isCancel = true, .layout = blGlyphLeft,
                            .images = &imlGlyphs, .imageIndex = 2});
    SetCancelButton(&CloseBtn);

    // Mode has to be set by the time FormCloseQuery runs, as the check and the error text depend
    // on which Start button was pressed.
    bbStartFileMgr.OnClick = [this] { Mode = TAppMode::amFileMgr; };
    bbStartApp.OnClick = [this] { Mode = TAppMode::amApp; };
    bbSelFileMgr.OnClick = [this] { SelectFile(true); };
    bbSelApp.OnClick = [this] { SelectFile(false); };
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // F11 shows the hint of the focused control as a message. The key counts as handled even when
    // that control has no hint.
    OnKeyDown = [this](WORD key, bool& handled) {
        if (key != VK_F11) return;
        auto* focused = ui::Window::FromHandle(GetFocus());
        if (focused && !focused->Hint().empty()) InfoDialog(PlainTextHint(mdtInformation, focused->Hint()));
        handled = true;
    };
    // From here on the window has a real position, so SaveToIni may store it.
    OnShow = [this] {
        FitFormIntoMonitorWorkArea(*this);
        placed_ = true;
    };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// An exception leaving a destructor would end the program, so a failed save is reported here
// instead.
TAppDialog::~TAppDialog() {
    try {
        SaveToIni();
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

// Does nothing without both names. FIniName and FSection are set last, so an exception on the way
// leaves them as they were and a first load that fails turns saving off.
void TAppDialog::LoadFromIni(const std::wstring& iniName, const std::wstring& section) {
    if (iniName.empty() || section.empty()) return;
    std::vector<std::wstring> history;
    LoadHistoryList(iniName, section, kHistoryPrefix, history, false);
    cbApp.Clear();
    for (const std::wstring& item : history) cbApp.Add(item);
    rtl::MemIniFile ini(iniName);
    // One stored coordinate is enough to give up centring; the other then keeps its current value.
    if (ini.ValueExists(section, L"Top") || ini.ValueExists(section, L"Left")) {
        placed_ = true;
        SetPosition(ui::Position::Designed);
        SetLeftTop(ini.ReadInteger(section, L"Left", Left()), ini.ReadInteger(section, L"Top", Top()));
    }
    // The stored height can only enlarge the window: with a current height of 250, a stored 200
    // gives 250 and a stored 300 gives 300. The width is taken as stored.
    int height = ini.ReadInteger(section, L"Height", Height());
    if (height <= Height()) height = Height();
    SetBounds(Left(), Top(), ini.ReadInteger(section, L"Width", Width()), height);
    edFileMgr.SetText(ini.ReadString(section, L"FileManager", L""));
    cbApp.SetText(ini.ReadString(section, L"Application", L""));
    // Only a file that could be read gets the section back.
    FIniName = iniName;
    FSection = section;
}

void TAppDialog::SaveToIni() {
    if (FIniName.empty() || FSection.empty()) return;
    rtl::MemIniFile ini(FIniName);
    KeepUnicodeEncoding(ini);
    // A dialog never shown has no position of its own yet: it opens centred next time too.
    if (placed_) {
        ini.WriteInteger(FSection, L"Top", Top());
        ini.WriteInteger(FSection, L"Left", Left());
    }
    // The size is written even for a dialog never shown, since the constructor or LoadFromIni has
    // already set it.
    ini.WriteInteger(FSection, L"Height", Height());
    ini.WriteInteger(FSection, L"Width", Width());
    ini.WriteString(FSection, L"FileManager", edFileMgr.Text());
    ini.WriteString(FSection, L"Application", cbApp.Text());
    SaveHistoryToIni(ini, FSection, kHistoryPrefix, false, ComboItems(cbApp), kDefaultHistoryLength, false);
    ini.UpdateFile();
}

// The file manager entry is one path as a whole, so its blanks need no quotes and it can carry no
// arguments. The application entry is a command line whose first item names the program: "C:\My
// Tools\run.exe" /x in quotes gives C:\My Tools\run.exe, while the same path unquoted would be cut
// after C:\My. The item is read from a copy, so the combo box keeps its text.
std::wstring TAppDialog::CheckedProgram() const {
    if (Mode == TAppMode::amFileMgr) return IsProgramFile(edFileMgr.Text()) ? rtl::ExpandFileName(edFileMgr.Text()) : L"";
    std::wstring rest = cbApp.Text();
    const std::wstring first = ReadNextQuotedItem(rest, L' ', L'"');
    return IsProgramFile(first) ? rtl::ExpandFileName(first) : L"";
}

// Only a Start button is held back; Close passes unchecked. The window stays open and the focus
// moves to the entry that has to be corrected.
void TAppDialog::FormCloseQuery(bool& canClose) {
    if (GetModalResult() != ui::mrOk || !CheckedProgram().empty()) return;
    canClose = false;
    const bool fileMgr = Mode == TAppMode::amFileMgr;
    ErrorDialog(PlainTextHint(mdtError, fileMgr ? _(L"Please specify a file manager!")
                                                : _(L"Please specify an application!")));
    if (fileMgr)
        edFileMgr.SetFocus();
    else
        cbApp.SetFocus();
}

// Cancelling the file dialog leaves the entry alone. For an application only the program part of
// the entry decides the starting folder, not its arguments.
void TAppDialog::SelectFile(bool fileManager) {
    std::wstring entry = fileManager ? edFileMgr.Text() : cbApp.Text();
    if (!fileManager) entry = ReadNextQuotedItem(entry, L' ', L'"');
    TOpenFileRequest request;
    request.title = fileManager ? _(L"Select file manager") : _(L"Select application");
    request.initialDir = entry.empty() ? ProgPath : rtl::ExtractFilePath(entry);
    request.filter = _(L"Programs") + L"|*.exe|" + _(L"all") + L"|*.*";
    std::vector<std::wstring> files;
    if (!OpenFiles(Handle(), request, files) || files.empty()) return;
    // The application path is quoted because CheckedProgram splits that entry at blanks; the file
    // manager path is not split and goes in as it is.
    if (fileManager)
        edFileMgr.SetText(files.front());
    else
        AddToComboHistory(cbApp, MakeQuotedStr(files.front(), L" "));
}

// `start` is written only after both the dialog and any password prompt were confirmed, so a false
// result leaves it unchanged.
bool TAppDialog::Execute(TAppStart& start) {
    edAccount.SetText(start.User);
    const std::wstring given = start.User;
    SetActiveControl(&edAccount);
    if (ShowModal() != ui::mrOk) return false;
    const std::wstring account = edAccount.Text();
    // The given password belongs to the given account. Changing "Backup" to "BACKUP" keeps it,
    // while another name asks for a new one.
    if (start.Pwd.empty() ||
        CompareStringOrdinal(account.c_str(), -1, given.c_str(), -1, TRUE) != CSTR_EQUAL) {
        TNewPwdDialog dialog;
        std::wstring pwd;
        if (!dialog.Execute(CenterOnMainFormPos, _(L"Password for user: ") + account, pwd, false, false, 8))
            return false;
        start.Pwd = pwd;
    }
    start.User = account;
    // The full path goes into AppName; for an application CmdLine keeps the text as typed,
    // arguments included.
    start.AppName = CheckedProgram();
    if (Mode == TAppMode::amApp)
        start.CmdLine = cbApp.Text();
    else
        start.CmdLine = L"\"" + start.AppName + L"\"";
    return true;
}

// The account is split first because the launcher takes user and domain separately. The error code
// is filled by the launcher and read only when no process handle came back.
std::wstring StartAppAsUser(const TAppStart& start) {
    std::wstring user, domain;
    SplitAccount(start.User, user, domain);
    DWORD error = 0;
    HANDLE process = LogonLauncher().Start(user, domain, start.Pwd, start.AppName, start.CmdLine, L"", error);
    if (process) {
        // Not waited for: the program runs on after Lunsett ends.
        CloseHandle(process);
        return L"";
    }
    return SafeFormat(_(L"Error starting application: %s"), {LogonErrorText(error)});
}

}  // namespace lunsett
