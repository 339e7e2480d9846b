// Hendra: copies the files of portable devices into a dated, optionally compressed backup, by
// hand in its window or unattended from a task file ("/force"; with "/close" also its run log,
// and no window at all).
#include <windows.h>
#include <objbase.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/hendra/dialogs/FilterDlg.h"
#include "programs/hendra/main/DeviceMain.h"
#include "programs/hendra/settings/HnUnattended.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/ProgramIcon.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitTranslation(GetBackupProgramIniPath(L"Corvex6\\"), L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    InitLocaleFormats(LOCALE_USER_DEFAULT);
    LoadImageGroups(L"images", {L"content", L"dialogs"}, ReadIconDesign(rtl::ProgramArguments(), CfgFileName, PrgPath));
    ui::App().Initialize();
    THendra hendra;
    hendra.Start(rtl::ProgramArguments());
    if (hendra.CommandLine().ForceTask && hendra.CommandLine().CloseProg) {
        hendra.RunTask();
        hendra.SaveDeviceLog();
    } else {
        InstallHintDescriptions();
        SetFilterDialogIni(hendra.IniName(), L"FileFilter");
        TMainForm mainForm(hendra);
        ui::App().SetMainForm(&mainForm);
        SetProgramIcon(mainForm.Handle(), L"image");
        mainForm.Show();
        ui::App().Run();
    }
    CoUninitialize();
    return 0;
}
