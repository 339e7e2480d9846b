/*
 * Maps a task kind to its stored word; paQmBackup and any value outside the enumeration leave the
 * switch and get "Qm-Backup".
 */
#include "suite/scheduling/options/CvAction.h"

std::wstring UserDataEntry(TCvAction action) {
    switch (action) {
    case TCvAction::paBackup: return L"Backup";
    case TCvAction::paRestore: return L"Restore";
    case TCvAction::paCleanup: return L"Cleanup";
    case TCvAction::paSchedule: return L"Schedule";
    case TCvAction::paVerify: return L"Verify";
    case TCvAction::paStarter: return L"Starter";
    case TCvAction::paQmBackup: break;
    }
    return L"Qm-Backup";
}
