#include "programs/helpers/rebbo/RestartMessage.h"

#include "suite/core/PlainMessages.h"

namespace rebbo {

void ShowRestartFailedMessage() {
    // Rebbo binds no language: the text stays as written.
    ShowPlainErrorBox(L"Corvane", L"Automatic restart failed!\r\nTry manually!");
}

}  // namespace rebbo
