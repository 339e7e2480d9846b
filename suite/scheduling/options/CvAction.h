#pragma once
// The kinds of scheduled task the suite writes: what the task's program does. Stored tasks
// carry the kind in their UserData ("Qm-Backup-<profile>" and the like).
#include <string>

enum class TCvAction { paBackup, paRestore, paCleanup, paSchedule, paVerify, paStarter, paQmBackup };

// The UserData entry of a kind: "Backup", "Restore", "Cleanup", "Schedule", "Verify",
// "Starter", "Qm-Backup".
std::wstring UserDataEntry(TCvAction action);
