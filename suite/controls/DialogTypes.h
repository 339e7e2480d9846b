#pragma once
// The dialog types that the suite's dialogs take and return.

// Kinds of message boxes; they index the dialogs' icon lists.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box (the suite's dialogs use mbYes, mbNo, mbCancel and mbRetry).
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// The monitor a dialog opens on when it is not placed by position.
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
