#include "programs/helpers/rebbo/RestartMessage.h"

#include "suite/controls/messages/ShowMessageDlg.h"

namespace rebbo {

void ShowRestartFailedMessage() {
    // Rebbo binds no language: the text stays as written.
    ErrorDialog(L"Corvane|Automatic restart failed!\r\nTry manually!");
}

}  // namespace rebbo
