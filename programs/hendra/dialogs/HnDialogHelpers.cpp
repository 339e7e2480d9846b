/*
 * Forwards to the suite's message box and combo history functions, fixing the arguments that
 * callers do not choose, such as the Yes/No question type.
 */
#include "programs/hendra/dialogs/HnDialogHelpers.h"

#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/history/ListUtils.h"

int ConfirmYesNoDialogAt(POINT APos, const std::wstring& AHint, TMsgDlgBtn DefaultButton, TDefaultMonitor AMonitor) {
    return ExecuteMessageDialog(APos, AHint, 0, mdtConfirmYesNo, DefaultButton, AMonitor);
}

void AddHistoryItem(ui::ComboBox& Combo, const std::wstring& S) { AddToComboHistory(Combo, S); }

void AddTextToHistory(ui::ComboBox& Combo) { AddToComboHistory(Combo, Combo.Text()); }
