#pragma once
// Folders Quilmar works with that depend on the system it runs on.
#include <string>

#include "suite/core/paths/PathUtils.h"  // ForceDirectories

// The mail client's application-data folder (with a trailing backslash): under Wine the Linux
// home's ".thunderbird", else the roaming application-data folder + "Thunderbird". Test builds
// take SUITE_QM_MAILCLIENT_DIR instead when it is set.
std::wstring MailClientAppFolder();

// The user's documents folder `system` (with a trailing backslash); test builds take
// SUITE_QM_DOCUMENTS_DIR instead when it is set, so that a move's default target stays inside
// the test's own folder.
std::wstring DocumentsFolder(const std::wstring& system);

// `dir` without trailing backslashes (a drive root keeps its own).
std::wstring WithoutTrailingBackslash(std::wstring dir);
