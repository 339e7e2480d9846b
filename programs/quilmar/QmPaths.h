#pragma once
// Folders Quilmar works with that depend on the system it runs on.
#include <string>

#include "suite/core/PathUtils.h"  // ForceDirectories

// The mail client's application-data folder (with a trailing backslash): under Wine the Linux
// home's ".thunderbird", else the roaming application-data folder + "Thunderbird". Test builds
// take SUITE_QM_MAILCLIENT_DIR instead when it is set.
std::wstring MailClientAppFolder();

// The system's folder picker (the suite's own directory chooser stands in its place once the
// program has it); true with the chosen folder in `dir`.
bool SelectFolderPlain(void* owner, const std::wstring& title, std::wstring& dir);
