#include "programs/helpers/shared/RunningBackupProgram.h"

#include <string>

#include "platform/i18n/Translate.h"
#include "programs/helpers/shared/KillWindowOwner.h"
#include "programs/helpers/shared/UserSid.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace {

void ShowSystemError(const std::wstring& text) { ErrorDialog(PlainTextHint(mdtError, text)); }

}  // namespace

std::wstring BackupProgramMutexName() { return L"Corvane-" + GetUserSidString(); }

TBackupProgramEnd TRunningBackupProgram::End(int displaySeconds) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, BackupProgramMutexName().c_str());
    const bool running = !mutex || GetLastError() == ERROR_ALREADY_EXISTS;
    mutex_.Reset(mutex);
    if (!running) return TBackupProgramEnd::NotRunning;
    // FindWindowW need not set an error when it finds nothing; what was left over (the mutex's
    // "already exists") must not be reported instead.
    SetLastError(0);
    window_ = FindWindowW(L"TInstanceManager", L"Corvane");
    if (!window_) {
        DWORD error = GetLastError();
        ShowSystemError(SystemErrorMessage(static_cast<std::int32_t>(error ? error : ERROR_NOT_FOUND)));
        return TBackupProgramEnd::Failed;
    }
    if (!KillWindowOwner(window_)) {
        DWORD error = GetLastError();
        ShowSystemError(_(L"Corvane could not be terminated!") + L"\r\n" +
                        SystemErrorMessage(static_cast<std::int32_t>(error)));
        if (mutex_) ReleaseMutex(mutex_.Get());
        return TBackupProgramEnd::Failed;
    }
    InfoDialog(PlainTextHint(mdtInformation, _(L"Corvane was terminated!")), displaySeconds);
    // Without effect when the mutex already existed: this program does not own it then.
    if (mutex_) ReleaseMutex(mutex_.Get());
    return TBackupProgramEnd::Ended;
}
