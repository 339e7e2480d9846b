#pragma once
// The current user's security identifier as text ("S-1-5-21-..."), the part of the backup
// program's per-user mutex name that tells users apart.
#include <string>

// Empty when the process token cannot be opened or read.
std::wstring GetUserSidString();
