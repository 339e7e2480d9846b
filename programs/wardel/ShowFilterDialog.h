#pragma once
// The read-only view of a monitored folder's selection rules for sub-folders and files.
#include "programs/wardel/MonTask.h"

// The texts of one list, split where the rules' texts hold "|".
std::vector<std::wstring> SplitFilterText(const std::wstring& text);
// Shows `filter` modally until "Close".
void ShowFilterDialog(TMonFilter& filter);
