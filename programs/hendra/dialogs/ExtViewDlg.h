#pragma once
// The settings of the external programs: the viewer (empty: the file's association) and the
// program that compares two files, with its command-line options.
#include <string>

// On OK the three values get the edited texts and the result is true; otherwise they stay.
bool ExecuteExternalViewerDialog(std::wstring& ViewProg, std::wstring& CompProg, std::wstring& CompOpt);
