// The settings menu of the main window and the menu of the notification-area icon, both drawn
// by the program: the logon link, the default size, help, version info, and the tray commands.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/Application.h"
#include "platform/win32/Com.h"
#include "platform/win32/Handles.h"
#include "programs/wardel/WardelMain.h"
#include "suite/controls/MenuUtils.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace {

// The caption doubles as the entry's identity: MenuDrawItem compares item.caption with this
// constant to choose the bold font and the "backup" icon. It is therefore added untranslated.
const wchar_t kCorvaneItem[] = L"Corvane";

// The older CSIDL lookup serves systems before Vista and also a known-folder lookup that came back
// empty. An empty result means that no startup folder was found, so callers test for it before
// using the path.
std::wstring StartupLinkName() {
    std::wstring folder = IsVistaOrLater() ? GetKnownFolder(FOLDERID_Startup) : std::wstring();
    if (folder.empty()) folder = GetShellFolderByCsidl(CSIDL_STARTUP);
    return folder.empty() ? std::wstring() : AppendPathDelimiter(folder) + L"Wardel.lnk";
}

}  // namespace

// The popup methods reach entries by position, and separators count. In pmTray, 0 is the program
// entry, 2 the immediate backup and 3 the monitoring switch; pmSettings has the logon entry at 0.
// Inserting or moving an entry means adjusting those indexes too.
void TfrmWardel::CreateMenus() {
    pmSettings.Add({.caption = _(L"Start on logon"), .onClick = [this] { pmiStartupClick(); }});
    pmSettings.Add({.caption = L"-"});
    pmSettings.Add({.caption = _(L"Reset window to default size"), .onClick = [this] { SetClientSize(Scale(kDWidth), Scale(kDHeight)); }});
    pmSettings.Add({.caption = _(L"Help"), .onClick = [] { ShowHelpTopic(L"cv-watchdog.html"); }});
    pmSettings.Add({.caption = _(L"Version info"), .onClick = [this] { ShowVersionInfo(); }});
    pmSettings.Add({.caption = L"-"});
    pmSettings.Add({.caption = _(L"Cancel")});

    pmTray.Add({.caption = kCorvaneItem, .onClick = [this] {
                    if (!CvPath.empty()) ShellExecuteW(Handle(), L"open", CvPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
                }});
    pmTray.Add({.caption = L"-"});
    // Only raises a flag; no files are copied inside the menu command.
    pmTray.Add({.caption = _(L"Start immediate backup"), .onClick = [this] { InstantBackup = true; }});
    // One entry for both directions: the handler goes by Monitoring, not by the caption, which
    // PopupTrayMenu rewrites before each display.
    pmTray.Add({.caption = _(L"Start monitoring"), .onClick = [this] {
                    if (Monitoring)
                        StopMonitoring();
                    else
                        StartMonitoring();
                    TraySetIcon();
                }});
    pmTray.Add({.caption = _(L"Edit monitoring"), .onClick = [this] { ShowMainWindow(); }});
    pmTray.Add({.caption = L"-"});
    pmTray.Add({.caption = _(L"Quit monitoring"), .onClick = [this] { QuitMonitoring(); }});
    pmTray.Add({.caption = L"-"});
    pmTray.Add({.caption = _(L"Cancel")});

    for (ui::PopupMenu* menu : {&pmSettings, &pmTray})
        SetPopupMenuOwnerDraw(
            *menu, [this](const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) { MenuDrawItem(item, dc, rect, selected); },
            [this](const ui::MenuItem&, HDC, int& width, int& height) {
                MeasureStyledMenuItem(*this, PixelsPerInchOnCreate, width, height);
            });
    // MenuDrawItem looks the pictures up by these names, not by their position in the list.
    AddBuiltinIcons(menuIcons_, {L"b-right", L"backup"});
    LoadDefaultZipIcons({&menuIcons_});
}

void TfrmWardel::PopupSettingsMenu() {
    // The check mark comes from the disk at each opening, so a link created or deleted outside the
    // program shows correctly.
    pmSettings.Items()[0].checked = !StartupLinkName().empty() && sysfile::Attributes(StartupLinkName()) != INVALID_FILE_ATTRIBUTES;
    POINT at{};
    GetCursorPos(&at);
    pmSettings.Popup(Handle(), at.x, at.y);
}

void TfrmWardel::PopupTrayMenu() {
    auto& items = pmTray.Items();
    items[0].enabled = !CvPath.empty();
    items[2].enabled = FileCount > 0;
    items[3].caption = Monitoring ? _(L"Stop monitoring") : _(L"Start monitoring");
    POINT at{};
    GetCursorPos(&at);
    pmTray.Popup(Handle(), at.x, at.y);
}

// A minimised window still counts as visible to Windows, so hiding and minimising are handled
// separately: a hidden window first gives up its tray icon and is shown, then a minimised one is
// restored.
void TfrmWardel::ShowMainWindow() {
    if (!IsWindowVisible(Handle())) {
        TrayDelete();
        Show();
    }
    if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
    SetForegroundWindow(Handle());
}

void TfrmWardel::ShowVersionInfo() {
    POINT at = GetScreenTopLeft(bbMenu);
    at.x += Scale(30);
    InfoDialogAt(at, PlainTextHint(mdtInformation, GetProgramInfoText(CvPath, ProgVersDate, 3)));
}

// The link starts Wardel hidden and monitoring at logon; unchecking removes it.
void TfrmWardel::pmiStartupClick() {
    const std::wstring link = StartupLinkName();
    if (link.empty()) return;
    // The file's existence decides the direction, not the entry's check mark, which dates from
    // when the menu opened.
    if (sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES) {
        sysfile::Delete(link);
        return;
    }
    WriteStartupLink(true);
}

// With report false, a failure stays silent and the shell is not notified; FollowStartupLink uses
// this for its unprompted rewrite.
void TfrmWardel::WriteStartupLink(bool report) {
    const std::wstring link = StartupLinkName();
    if (link.empty()) return;
    // Shell links are COM objects, so COM has to be initialised before the link is created.
    w32::ComInit com;
    const HRESULT hr = CreateShellLink(link, PrgPath + PrgName + L".exe", L"/hide /force", L"", ProgVersName, false);
    if (FAILED(hr)) {
        if (report) ErrorDialog(PlainTextHint(mdtError, _(L"Error creating desktop shortcut!") + L"\r\n" + SystemErrorMessage(hr)));
        return;
    }
    if (report) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// Only an existing link is rewritten, so a user who switched off the logon start does not get it
// back.
void TfrmWardel::FollowStartupLink() {
    const std::wstring link = StartupLinkName();
    // Written again so that it follows a moved program.
    if (!link.empty() && sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES) WriteStartupLink(false);
}

void TfrmWardel::MenuDrawItem(const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) {
    const int height = rect.bottom - rect.top;
    // A true result ends the drawing here, before any font is selected into the DC, so there is
    // nothing to restore.
    if (DrawMenuItemBackground(dc, item, rect, selected, clBtnShadow, 2)) return;
    const bool corvane = item.caption == kCorvaneItem;
    w32::Font font = CreateScaledMenuFont(PixelsPerInchOnCreate, *this, corvane ? FW_BOLD : 0);
    const HGDIOBJ oldFont = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    // Later tests win: the disabled grey replaces the selection colour, and the checked colour
    // replaces both.
    TColor color = selected ? clHighlightText : clMenuText;
    if (!item.enabled) color = clGrayText;
    // A checked item: the checked colour of the style (red in the native look) and an arrow.
    if (item.checked) color = GetStyleFontColorDef(sfListItemTextSelected, clRed);
    SetTextColor(dc, ColorToRGB(GetStyledSystemColor(color)));
    const int icon = item.checked ? menuIcons_.IndexOf(L"b-right") : corvane ? menuIcons_.IndexOf(L"backup") : -1;
    if (icon >= 0) {
        // The icon takes three quarters of the line height, and the list is rescaled only when its
        // size differs. For a 32-pixel line the side is 24, and MulDiv(96, 24, 16) gives 144, the
        // DPI at which a 16-pixel picture measures 24. The margin is then (32 - 24) / 2 = 4
        // pixels.
        if (menuIcons_.Size() != height * 3 / 4) menuIcons_.Rescale(MulDiv(96, height * 3 / 4, 16));
        const int side = menuIcons_.Size();
        menuIcons_.Draw(dc, icon, rect.left + (height - side) / 2, rect.top + (height - side) / 2, item.enabled);
    }
    RECT text = rect;
    // A square as wide as the line is high stays reserved even without an icon, so all captions
    // line up.
    text.left += height;
    DrawTextW(dc, item.caption.c_str(), static_cast<int>(item.caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The previous font must be back in the DC before the local font object goes out of scope,
    // because GDI fonts must not be deleted while selected.
    SelectObject(dc, oldFont);
}
