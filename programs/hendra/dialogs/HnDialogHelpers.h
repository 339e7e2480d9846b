#pragma once
// The device tool's small dialog helpers: the Yes/No/Cancel question box and the two history
// helpers of combo boxes.
#include <windows.h>

#include <string>

#include "platform/ui/controls/StdControls.h"
#include "suite/controls/DialogTypes.h"

// The modal result: 6 Yes, 7 No, 2 Cancel. The box never closes by itself.
int ConfirmYesNoDialogAt(POINT APos, const std::wstring& AHint, TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor);
// S to the top of the combo's history.
void AddHistoryItem(ui::ComboBox& Combo, const std::wstring& S);
// The combo's own text to the top of its history.
void AddTextToHistory(ui::ComboBox& Combo);
