// The restore of a profile from its backup: finding the backup folder, the target and whether
// it is cleared, the restore task, and the backup program run with it.
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "programs/quilmar/main/QmMain.h"
#include "programs/quilmar/profiles/QmPaths.h"
#include "suite/controls/messages/SelectDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/FileUtils.h"
#include "suite/fileengine/XlFileUtils.h"

// Leads a restore from the search for the backup folder to the run of the backup program. The
// index file in the backup names the profile's folder, and wherever that trail breaks off the user
// picks one by hand. The files found there decide how the data is unpacked. Then the target and
// its clearing are settled, the restore task is written, the mail client has to be closed and the
// program runs with the task. The window follows to a new folder only after the profile list was
// rewritten.
int TMainForm::DetectBackupCompression(const std::wstring& dir) {
    std::wstring prefs = JoinPath(dir, L"prefs.js");
    // The first match wins, so a folder with both prefs.js.zip and a plain prefs.js counts as 3.
    // Both .gz and .gze give 1, an uncompressed file gives 0, and -1 means that there is no
    // profile data.
    if (sysfile::Attributes(prefs + L".zip") != INVALID_FILE_ATTRIBUTES) return 3;
    if (sysfile::Attributes(prefs + L".gz") != INVALID_FILE_ATTRIBUTES) return 1;
    if (sysfile::Attributes(prefs + L".gze") != INVALID_FILE_ATTRIBUTES) return 1;
    if (sysfile::Attributes(prefs) != INVALID_FILE_ATTRIBUTES) return 0;
    return -1;
}

// Asks until the folder holds a form of prefs.js or the user cancels. The argument is the starting
// folder as well as the result, so a rejected choice is where the next round starts. After true,
// DetectBackupCompression does not return -1 for it.
bool TMainForm::SelectRestoreSource(std::wstring& dir) {
    for (;;) {
        if (!ChooseDirectory(_(L"Select directory from which to restore files"), true, true, dir, dir)) return false;
        dir = WithoutTrailingBackslash(dir);
        if (DetectBackupCompression(dir) >= 0) return true;
        ShowMainError(SafeFormat(_(L"No Thunderbird data found in \"%s\"!"), {dir}));
    }
}

// False means that the restore was given up before the backup program ran. Once it has run the
// result is true, even if the program reported an error or the profile list was not changed.
bool TMainForm::RestoreMailData(const std::wstring& dir) {
    // The profile list may have changed since the window opened. Reading it again also refreshes
    // MailDir, which is the default target below.
    if (!ReloadProfiles()) return false;
    std::wstring expanded = ReplaceDatePlaceholders(dir, BackupCount);
    std::wstring base = AppendPathDelimiter(expanded);
    std::wstring mapFile = base + L"bu-profiles.ini";
    std::wstring target = MailDir, source = mapFile;
    std::wstring display = ProfileList.GetProfileName(MailProfile);
    // Set in three cases: the index file is missing, it has no entry for this profile, or the
    // folder it leads to does not exist. In each the user has agreed to choose a folder.
    bool manual = false;
    if (sysfile::Attributes(mapFile) == INVALID_FILE_ATTRIBUTES) {
        if (!ConfirmDialogAt(DialogPos, _(L"Could not find backup information for selected profile!\r\n"
                                          L"Select backup directory manually?")))
            return false;
        manual = true;
    } else {
        std::wstring p = ReadProfileIndexFile(mapFile, MailProfile);
        if (p.empty()) {
            if (!ConfirmDialogAt(DialogPos, SafeFormat(_(L"No matching profile found for \"%s\" in the backup!\r\n"
                                                         L"Select a backup directory manually?"),
                                                       {display})))
                return false;
            manual = true;
        } else {
            // The index holds the profile's path at the time of the backup. A different path means
            // that the profile has moved since or was set up anew, so the user has to confirm.
            if (!SameDirName(p, MailDir) &&
                !ConfirmDialogAt(DialogPos, SafeFormat(_(L"Thunderbird configuration was changed since last backup!\r\n"
                                                         L"Restore data of profile \"%s\" anyway?"),
                                                       {display})))
                return false;
            // The backup put the profile where the map says it was, not where it is now.
            source = base + BackupFolderName(DriveId, p);
            if (!DirectoryExistsXL(source, true)) {
                if (!ConfirmDialogAt(DialogPos, SafeFormat(_(L"Could not find backup directory \"%s\"!\r\n"
                                                             L"Restore from another directory?"),
                                                           {source})))
                    return false;
                manual = true;
            }
        }
    }
    if (manual) {
        source = FindExistingDir(source, GetPathBeforePlaceholder(dir));
        if (!SelectRestoreSource(source)) return false;
    }
    int unCompress = DetectBackupCompression(source);
    if (unCompress < 0) {
        // No profile data there: restoring would only empty the profile.
        ShowMainError(SafeFormat(_(L"No Thunderbird data found in \"%s\"!"), {source}));
        if (!SelectRestoreSource(source)) return false;
        // SelectRestoreSource accepts only folders with recognised data, so this second result is
        // not negative.
        unCompress = DetectBackupCompression(source);
    }
    if (!ForceDirectories(target)) {
        ShowMainError(SafeFormat(_(L"Could not create directory:\r\n\"%s\""), {target}));
        return false;
    }

    std::wstring title = _(L"Restore mail data from: ") + expanded;
    int choice = ShowSelectDialogAt(DialogPos, title,
                                    SafeFormat(_(L"Restoring mail data to \"%s\"\r\nwill overwrite all existing mails of profile \"%s\"!"),
                                               {target, display}),
                                    mtConfirmation, 0, {_(L"Other directory"), _(L"Continue")},
                                  _(L"Clear mail profile completely prior to restoring"), 0, 256 + 1, L"");
    if (choice < 0) return false;
    // The answer packs two things: the low byte is the button and 256 is the check box. So 257
    // means Continue with clearing, and 0 means another directory without it.
    bool clearDest = (choice & 256) != 0;
    // Mode 1 restores into the profile's own folder, mode 2 into a folder that the user picks
    // next.
    int mode = (choice & 0xFF) == 1 ? 1 : 2;
    // An empty folder is taken at once and keeps the clearing choice of the first dialog. For a
    // filled one the question is asked again and its answer replaces that choice: 1 goes on
    // without clearing, 256 returns to the chooser.
    while (mode == 2) {
        if (!ChooseDirectory(_(L"Select directory to which to restore files"), true, true, UserPath, target)) return false;
        target = WithoutTrailingBackslash(target);
        if (IsDirectoryEmpty(target)) break;
        choice = ShowSelectDialogAt(DialogPos, title, SafeFormat(_(L"The selected directory \"%s\" is not empty!"), {target}),
                                    mtConfirmation, 0, {_(L"Other directory"), _(L"Continue")},
                                    _(L"Clear directory completely prior to restoring?"), 0, 256 + 0, L"");
        if (choice < 0) return false;
        clearDest = (choice & 256) != 0;
        if ((choice & 0xFF) == 1) break;
    }
    // The task is written before the mail client is checked, so a refusal there leaves a task file
    // behind but no restore has run.
    if (!WriteRestoreTask(source, target, unCompress, clearDest)) return false;
    if (!MailClientClosed(target, _(L"to start the restore!"), _(L"restore aborted!"))) return false;
    // The command line carries only the task file and the run options. Source, target, compression
    // and clearing reach the program through the task.
    int result = RunBackupProgram(MakeQuotedStr(CvPath, L" ") + L" " + MakeQuotedStr(ReTaskName, L" ") + CmdOption(L"hide") +
                                  CmdOptionStr(L"prompt", L"wait") + CmdOption(L"restore"));
    // The profile list follows the new folder only when the backup program restored it.
    if (mode == 2 && result == 0 && ConfirmDialogAt(DialogPos, _(L"Adjust Thunderbird profile?"))) {
        // Tested before the list is touched. On a refusal the restored files stay in the target
        // and the profile keeps its old folder.
        if (!ProfileList.CanStoreFolder(target)) {
            ShowMainError(SafeFormat(_(L"The folder \"%s\" cannot be stored in the Thunderbird profile list!"), {target}));
            return true;
        }
        bool written = false;
        std::wstring failedFile;
        const std::wstring shown = ProfileList.AdjustUserProfiles(QmApp, target, MailProfile, &written, &failedFile);
        if (!written) {
            // The mail client keeps the old folder: so does the window.
            ShowMainError(SafeFormat(_(L"The Thunderbird profile list \"%s\" could not be updated!"), {failedFile}));
            return true;
        }
        MailDir = target;
        Changed = true;
        leMailDir.SetText(shown);
    }
    return true;
}

// Checks at most twice, at the start and after Continue, and does not wait in between. A client
// that is still running the second time ends the caller's command. The two texts complete the
// request and the refusal.
bool TMainForm::MailClientClosed(const std::wstring& dir, const std::wstring& toDo, const std::wstring& refused) {
    if (!IsMailClientRunning(dir)) return true;
    // There is only one button, so a negative result means that the dialog was closed without it.
    if (ShowSelectDialog(Text(), _(L"Please close the running Thunderbird application\r\nand then click \"Continue\" ") + toDo,
                         mtWarning, 0, {_(L"Continue")}, L"", 0, -1, L"") < 0)
        return false;
    if (!IsMailClientRunning(dir)) return true;
    ShowMainError(_(L"Thunderbird is still running - ") + refused);
    return false;
}
