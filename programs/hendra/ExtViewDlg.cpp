/*
 * Returns false at once and leaves the three strings unchanged.
 */
#include "programs/hendra/ExtViewDlg.h"

bool ExecuteExternalViewerDialog(std::wstring&, std::wstring&, std::wstring&) { return false; }
