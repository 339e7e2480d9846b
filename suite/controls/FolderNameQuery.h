#pragma once
// The small question for a new folder's name: a prompt, an edit and OK and Cancel.
#include <string>

// True on OK with a name typed; `name` then holds it.
bool QueryFolderName(const std::wstring& caption, const std::wstring& prompt, std::wstring& name);
