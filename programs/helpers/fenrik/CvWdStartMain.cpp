/*
 * Builds a small status form whose one timer drives everything after construction. FormCreate
 * looks for the target window and records the outcome in SendMsg, which works as the state: while
 * it is true, the next tick posts the message and clears it; once false, the next tick stops the
 * timer and closes the form. With a window found, the ticks fall at about 500 ms and 2500 ms after
 * the start.
 */
#include "programs/helpers/fenrik/CvWdStartMain.h"

#include "platform/ui/windows/Control.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

constexpr UINT kPostDelayMs = 500;
constexpr UINT kCloseDelayMs = 2000;
// The values index imlIcons, so they must follow the order in which the constructor adds "error"
// and "info-blue".
enum Icon { icError, icInfo };

ui::FormParams StartFormParams() {
    ui::FormParams params;
    params.className = L"TfrmStartWdBackup";
    params.caption = L"Start Watchdog backup";
    params.clientWidth = 272;
    params.clientHeight = 102;
    params.position = ui::Position::ScreenCenter;
    return params;
}

}  // namespace

TfrmStartWdBackup::TfrmStartWdBackup(const std::vector<std::wstring>& args) : ui::Form(StartFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok"});
    AddBuiltinIcons(imlIcons, {L"error", L"info-blue"});
    imgIcon.Create(*this, {.bounds = {10, 12, 36, 36}, .images = &imlIcons});
    laInfo.Create(*this, {.bounds = {56, 14, 206, 36}, .wordWrap = true});
    laInfo.SetFont({.style = ui::fsBold});
    btClose.Create(
        *this,
        {.bounds = {160, 58, 102, 36}, .caption = L"OK", .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 0});
    SetDefaultButton(&btClose);
    SetCancelButton(&btClose);
    btClose.OnClick = [this] { Close(); };
    Timer.OnTimer = [this] { TimerTimer(); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        imlIcons.Rescale(newDpi);
    };
    // Comes last because it sets images, text and the timer on members that have to be created and
    // wired by then.
    FormCreate(args);
}

void TfrmStartWdBackup::ReadOptions(const std::vector<std::wstring>& args) {
    for (const std::wstring& arg : args) {
        if (arg.empty() || (arg[0] != L'/' && arg[0] != L'-')) continue;
        // Drops the one-character prefix, so "/quiet" and "-quiet" both reach MatchOption as
        // "quiet".
        const std::wstring word = arg.substr(1);
        if (MatchOption(word, L"quiet"))
            Quiet = true;
        else if (MatchOption(word, L"dark"))
            UseDarkMode = true;
    }
}

void TfrmStartWdBackup::FormCreate(const std::vector<std::wstring>& args) {
    LoadZipIcons(L"dialogs", {&imlGlyphs, &imlIcons});
    imlGlyphs.Rescale(Dpi());
    imlIcons.Rescale(Dpi());
    Quiet = false;
    UseDarkMode = false;
    ReadOptions(args);
    // Windows gives the same id to every process that registers this string, so sender and
    // receiver need no shared number.
    msgId = RegisterWindowMessageW(L"WardelForce");
    WindowHandle = FindWindowW(L"TfrmWardel", nullptr);
    SendMsg = WindowHandle != nullptr;
    if (SendMsg) {
        imgIcon.SetImage(&imlIcons, icInfo);
        laInfo.SetText(Translate(L"Start Wardel backup!"));
        Timer.SetInterval(kPostDelayMs);
    } else {
        imgIcon.SetImage(&imlIcons, icError);
        laInfo.SetText(Translate(L"Wardel is not running!"));
        Timer.SetInterval(kCloseDelayMs);
    }
    Timer.SetEnabled(true);
}

void TfrmStartWdBackup::TimerTimer() {
    if (SendMsg) {
        PostMessageW(WindowHandle, msgId, 1, 0);
        Timer.SetInterval(kCloseDelayMs);
        SendMsg = false;
    } else {
        Timer.SetEnabled(false);
        Close();
    }
}
