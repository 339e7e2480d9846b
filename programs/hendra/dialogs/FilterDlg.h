#pragma once
// The filter dialog: which names pass a name filter (all, all matching, all not matching), its
// text with a history of earlier texts, regular expression or mask list, and for mask lists
// whether the masks are joined by OR or AND, with a list editor for the single masks.
#include <windows.h>

#include <string>

#include "suite/fileengine/readside/filter/TextFilter.h"

// Where the dialog keeps its history (file and section); empty: no history.
void SetFilterDialogIni(const std::wstring& IniName, const std::wstring& Section);

// Edits AFilter in place; true when the dialog was closed with OK. A refused text keeps the
// dialog open; Cancel leaves the filter as it was.
bool ExecuteFilterDialog(POINT APos, const std::wstring& Titel, const std::wstring& Desc, bool ShowRegular,
                         bool ShowListBtn, TTextFilter& AFilter);
// Centred on the main form.
bool ExecuteFilterDialog(const std::wstring& Titel, const std::wstring& Desc, bool ShowRegular, bool ShowListBtn,
                         TTextFilter& AFilter);
