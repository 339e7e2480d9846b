/*
 * Both ExecuteFilterDialog overloads return false without touching the filter; SetFilterDialogIni
 * ignores its arguments.
 */
#include "programs/hendra/FilterDlg.h"

void SetFilterDialogIni(const std::wstring&, const std::wstring&) {}

bool ExecuteFilterDialog(POINT, const std::wstring&, const std::wstring&, bool, bool, TTextFilter&) { return false; }

bool ExecuteFilterDialog(const std::wstring&, const std::wstring&, bool, bool, TTextFilter&) { return false; }
