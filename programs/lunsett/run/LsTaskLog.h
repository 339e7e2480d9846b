#pragma once
// The backup program's log file of one backup task, as the task file names it.
#include <string>

namespace lunsett {

// The full name of the log of `taskFile` (empty when the file is missing): [Global] LogName
// with its placeholders replaced, else the backup program's name with ".log"; a relative name
// lies in `logDir` when that folder exists, else in the backup program's default log folder.
std::wstring ReadTaskLogName(const std::wstring& taskFile, const std::wstring& cvPath, const std::wstring& logDir);

}  // namespace lunsett
