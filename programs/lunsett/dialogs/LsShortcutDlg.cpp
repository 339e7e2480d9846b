/*
 * Runs a modal form that takes a command line apart into selections and ticks, lets the user
 * change them and puts a new command line together. Execute holds the whole round trip: the
 * TShortcutOptions it parses fills the controls, and the same object takes their state back after
 * OK. FormCloseQuery stands in between, so Execute reads the name and the selection only after
 * they passed its tests. ActErr and IniPath have no input control; FActErr and FIniPath carry them
 * across the modal run.
 */
#include "programs/lunsett/dialogs/LsShortcutDlg.h"

#include <shlwapi.h>

#include <vector>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/scheduling/options/ShortcutOptions.h"

namespace lunsett {
namespace {

ui::FormParams ShortcutFormParams() {
    ui::FormParams params;
    params.caption = L"Create Desktop shortcut";
    params.clientWidth = 470;
    params.clientHeight = 400;
    params.border = ui::Border::Dialog;
    params.position = ui::Position::MainFormCenter;
    return params;
}

std::vector<std::wstring> CommaItems(const std::wstring& text) {
    std::vector<std::wstring> items;
    std::wstring rest = text;
    while (!rest.empty()) {
        // The loop relies on ReadNextQuotedItem taking what it has read off the front of `rest`.
        // Empty items are dropped, so a doubled comma adds no nameless group.
        std::wstring item = ReadNextQuotedItem(rest, L',', L'"');
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

// The path shortened with an ellipsis to the width of `control`.
std::wstring FitPath(const std::wstring& path, const ui::Window& control) {
    std::wstring buffer = path;
    // PathCompactPathW works in place and expects room for MAX_PATH characters, so a path of 20
    // characters still gets a buffer of 260.
    buffer.resize(std::max<size_t>(path.size() + 1, MAX_PATH), L'\0');
    HDC dc = GetDC(control.Handle());
    // The width is measured with the font of the device context, so the control's font has to be
    // selected first; the former one goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, control.FontHandle());
    RECT r{};
    GetClientRect(control.Handle(), &r);
    PathCompactPathW(dc, buffer.data(), static_cast<UINT>(r.right));
    SelectObject(dc, old);
    ReleaseDC(control.Handle(), dc);
    // Going through c_str ends the result at the first null. Returning `buffer` itself would keep
    // the null padding as part of the string.
    return buffer.c_str();
}

}  // namespace

TShortcutDialog::TShortcutDialog() : ui::Form(ShortcutFormParams()) {
    // The order sets the image indexes used by the buttons below: ok is 0, cancel is 1.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    laSettings.Create(*this, {.bounds = {8, 6, 450, 16}, .caption = L"Settings to start backups as different user"});
    laConfigs.Create(*this, {.bounds = {8, 28, 220, 16}, .caption = L"Select backup groups"});
    lbConfigs.Create(*this, {.bounds = {8, 46, 220, 150}, .multiSelect = true});
    // The position of an item is the number kept in options.Action: None is 0, Standby 2, Restart
    // 6. Reordering the items would also shift the limit tested in rgActionClick.
    rgAction.Create(*this, {.bounds = {238, 28, 224, 130},
                            .caption = L"Action after backups",
                            .items = {N_(L"None"), N_(L"Prompt"), N_(L"Standby"), N_(L"Hibernate"), N_(L"Logoff"), N_(L"Shutdown"), N_(L"Restart")},
                            .itemIndex = 0,
                            .columns = 2});
    cbTerm.Create(*this, {.bounds = {238, 162, 224, 34}, .caption = L"Terminate all running programs before starting backups",
                          .wordWrap = true});
    laName.Create(*this, {.bounds = {8, 206, 450, 16}});
    edName.Create(*this, {.bounds = {8, 224, 454, 22}});
    cbWritelog.Create(*this, {.bounds = {8, 256, 220, 20}, .caption = L"Write log file"});
    cbLockScreen.Create(*this, {.bounds = {238, 251, 224, 30}, .caption = L"Lock screen during backup", .wordWrap = true});
    laIniPathCaption.Create(*this, {.bounds = {8, 284, 450, 16}, .caption = L"Path for settings and log:"});
    // A path is shown as it stands: an ampersand in it is no accelerator and the text is not
    // looked up for translation.
    lbIniPath.Create(*this, {.bounds = {8, 302, 220, 16}, .showAccelChar = false, .translate = false});
    OKBtn.Create(*this, {.bounds = {262, 330, 97, 34}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true,
                         .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 0});
    CancelBtn.Create(*this, {.bounds = {365, 330, 97, 34}, .caption = L"Cancel", .modalResult = ui::mrCancel,
                             .isCancel = true, .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 1});
    // The form ends 5 pixels below and right of its Cancel button.
    SetClientSize(MulDiv(365 + 97 + 5, Dpi(), 96), MulDiv(330 + 34 + 5, Dpi(), 96));
    rgAction.OnClick = [this] { rgActionClick(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// LB_SETSEL takes the state first and the index second, and works only on a multiple-selection
// list box such as lbConfigs.
void TShortcutDialog::SelectGroup(int index, bool selected) {
    SendMessageW(lbConfigs.Handle(), LB_SETSEL, selected ? TRUE : FALSE, index);
}

void TShortcutDialog::rgActionClick() {
    // Ending other programs only makes sense before the computer is suspended or shut down.
    const bool enable = rgAction.ItemIndex() >= 2;
    cbTerm.SetEnabled(enable);
    // A tick left on the disabled box would still be read by Execute and reach the command line.
    if (!enable) cbTerm.SetChecked(false);
}

void TShortcutDialog::FormCloseQuery(bool& canClose) {
    // Only OK is tested; Cancel and other ways of closing go through with any input.
    if (GetModalResult() != ui::mrOk) return;
    auto refuse = [&](const std::wstring& text, ui::Window& control) {
        ErrorDialog(PlainTextHint(mdtError, text));
        control.SetFocus();
        canClose = false;
    };
    bool any = false;
    for (int i = 0; i < lbConfigs.Count(); ++i) any = any || lbConfigs.Selected(i);
    const std::wstring name = edName.Text();
    // One problem is reported at a time, in the order of the controls, and the focus goes to the
    // control at fault. When no test fails, canClose keeps the value it came with.
    if (!any)
        refuse(_(L"Please select at least one backup group!"), lbConfigs);
    else if (name.empty())
        refuse(_(L"Please specify a name for this task!"), edName);
    else if (!IsValidFileName(name))
        refuse(SafeFormat(_(L"\"%s\" contains invalid characters (%s)!"), {name, L"* ? < > : \" / \\ |"}), edName);
}

bool TShortcutDialog::Execute(const std::wstring& title, const std::wstring& nameCaption, bool showLock,
                              const std::wstring& configList, std::wstring& name, std::wstring& cmdLine,
                              const std::wstring& okCaption) {
    SetCaption(title);
    OKBtn.SetText(okCaption.empty() ? _(L"OK") : okCaption);
    laName.SetText(nameCaption);
    edName.SetText(name);
    TShortcutOptions options;
    options.Configs = CommaItems(configList);
    // Selected runs parallel to Configs, one flag for each group, and must have its full size
    // before flags are read or written by index.
    options.Selected.assign(options.Configs.size(), false);
    options.LockScreenVisible = showLock;
    ParseCommandLine(options, cmdLine);
    // The instance is shown repeatedly, so the groups of the previous call have to go first.
    lbConfigs.Clear();
    for (size_t i = 0; i < options.Configs.size(); ++i) {
        lbConfigs.Add(options.Configs[i]);
        // List index and Configs index are the same here, and the loop after the modal run depends
        // on it.
        SelectGroup(static_cast<int>(i), options.Selected[i]);
    }
    rgAction.SetItemIndex(options.Action);
    cbTerm.SetChecked(options.Term);
    cbWritelog.SetChecked(options.WriteLog);
    cbLockScreen.SetVisible(showLock);
    cbLockScreen.SetChecked(options.LockScreen);
    FActErr = options.ActErr;
    FIniPath = options.IniPath;
    // Only the label gets the shortened text; FIniPath keeps the full value for the command line,
    // and stays empty when the default directory is displayed.
    lbIniPath.SetText(FitPath(FIniPath.empty() ? BackupSettingsDir : FIniPath, lbConfigs));
    // Applies the rule for cbTerm to the values just loaded: a command line with action 1 and Term
    // set opens with the box cleared and disabled.
    rgActionClick();
    edName.SetFocus();
    // Leaving here keeps the caller's name and cmdLine unchanged.
    if (ShowModal() != ui::mrOk) return false;
    for (int i = 0; i < lbConfigs.Count(); ++i) options.Selected[static_cast<size_t>(i)] = lbConfigs.Selected(i);
    options.Action = rgAction.ItemIndex();
    options.Term = cbTerm.Checked();
    options.WriteLog = cbWritelog.Checked();
    // While the box is hidden, a lock option that came in with the command line is dropped.
    options.LockScreen = showLock && cbLockScreen.Checked();
    options.ActErr = FActErr;
    options.IniPath = FIniPath;
    name = edName.Text();
    cmdLine = ShortcutCommandLine(options);
    return true;
}

}  // namespace lunsett
