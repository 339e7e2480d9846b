// The window's state to and from the task files.
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "programs/quilmar/main/QmMain.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/ui/WinUtils.h"

// Merges plain members with the current state of the controls into one value; the write methods
// and ReadBackupTask all start from it.
TQmTask TMainForm::TaskFromWindow() const {
    TQmTask t;
    t.DestDir = DestDir;
    t.BuDir = BuDir;
    t.MailDir = MailDir;
    t.LogDir = LogDir;
    t.ExcludedFiles = ExcludedFiles;
    t.ExcludedTypes = ExcludedTypes;
    t.ExcludedDirs = ExcludedDirs;
    t.LogMode = LogMode;
    t.Calendar = cbCalendar.Checked();
    t.TaskNote = TaskNote;
    t.DriveId = DriveId;
    t.BackupCount = BackupCount;
    t.NoCompression = cbNoComp.Checked();
    t.MailMode = MailMode;
    t.MailData = MailData;
    t.CryptMode = CryptMode;
    t.Encrypt = gbEncrypt.Checked();
    t.FixPwd = cbFixPwd.Checked();
    t.CryptPwd = CryptPwd;
    // An index below 0, meaning no entry is selected, is stored as 0.
    t.LogItem = rgLog.ItemIndex() < 0 ? 0 : rgLog.ItemIndex();
    t.SyncMode = SyncMode;
    t.SyncRecycle = cbSyncRecycle.Checked();
    return t;
}

// Fills members before the controls derived from them: cbMail follows MailMode and cbSync follows
// SyncMode.
void TMainForm::TaskToWindow(const TQmTask& t) {
    TaskNote = t.TaskNote;
    DriveId = t.DriveId;
    BackupCount = t.BackupCount;
    cbNoComp.SetChecked(t.NoCompression);
    MailMode = t.MailMode;
    MailData = t.MailData;
    cbMail.SetChecked(MailMode != mmNone);
    CryptMode = t.CryptMode;
    gbEncrypt.SetChecked(t.Encrypt);
    cbFixPwd.SetChecked(t.FixPwd);
    CryptPwd = t.CryptPwd;
    rgLog.SetItemIndex(t.LogItem);
    SyncMode = t.SyncMode;
    // Only mode 1 ticks the box; any other value stays in the SyncMode member, from where
    // TaskFromWindow takes it.
    cbSync.SetChecked(SyncMode == 1);
    cbSyncRecycle.SetChecked(t.SyncRecycle);
    // Comes last so that it sees the new values.
    UpdateControlStates();
}

bool TMainForm::WriteBackupTask(const std::wstring& fileName, bool unattended) {
    TQmTask task = TaskFromWindow();
    try {
        WriteBackupTaskFile(fileName, task, unattended, VersionInfo.Version);
        // The note is copied back here and in the handler, so whatever the writer leaves in it
        // reaches the window even when saving fails.
        TaskNote = task.TaskNote;
        Changed = false;
        return true;
    } catch (const rtl::Exception& e) {
        TaskNote = task.TaskNote;
        ShowMainError(SafeFormat(_(L"Error saving task \"%s\"!"), {fileName}) + L"\r\n" + e.Message());
        return false;
    }
}

bool TMainForm::ReadBackupTask(const std::wstring& fileName) {
    // Starting from the window's state lets a field that the reader doesn't set keep its present
    // value.
    TQmTask task = TaskFromWindow();
    try {
        // A false result ends the call without a message from here, and the window stays as it
        // was.
        if (!ReadBackupTaskFile(fileName, task)) return false;
    } catch (const rtl::Exception& e) {
        ShowMainError(e.Message());
        return false;
    }
    TaskToWindow(task);
    // Cleared after the controls are filled, so a change flagged while filling them doesn't count.
    Changed = false;
    return true;
}

// The file name comes from ReTaskName, which must be set before the call; Changed is left alone.
bool TMainForm::WriteRestoreTask(const std::wstring& source, const std::wstring& destDir, int unCompress, bool clearDest) {
    try {
        WriteRestoreTaskFile(ReTaskName, TaskFromWindow(), source, destDir, unCompress, clearDest, VersionInfo.Version);
        return true;
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"Error saving task \"%s\"!"), {ReTaskName}) + L"\r\n" + e.Message()));
        return false;
    }
}

// A failure is shown to the user but not returned, so callers can't tell.
void TMainForm::WriteProfileIndex(const std::wstring& dir) {
    try {
        WriteProfileIndexFile(dir, MailProfile, MailDir);
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}
