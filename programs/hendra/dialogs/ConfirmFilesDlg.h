#pragma once
// The file confirmation dialog: a file transfer list shown for confirmation before an
// operation on many files (folders as a tree, the files of the selected folder as a list with
// check marks, counts and total size, a search). The answer is in the entries' IsSelected flags.
#include <string>

#include "programs/hendra/run/CvFileList.h"

enum TConfMode { cmRestore, cmRestoreZip, cmCleanupFiles, cmCleanUpDirs };
enum TContextMode { cmNone, cmView, cmAll };

// True when the user confirmed with "Yes". Anzahl 0 only informs that nothing was found.
bool ExecuteConfirmFiles(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                         const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                         const std::wstring& sTypen, const std::wstring& sFilter, const std::string& ACryptPwd,
                         int AKeyMode, bool ShowEmpty, int Anzahl, TFileTransferList& AFileList);
// Without password (key mode 0).
bool ExecuteConfirmFiles(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                         const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                         const std::wstring& sTypen, const std::wstring& sFilter, bool ShowEmpty, int Anzahl,
                         TFileTransferList& AFileList);
