#pragma once
// The one message Rebbo can show: the restart failed (the suite's error box, captioned
// "Corvane").
namespace rebbo {

void ShowRestartFailedMessage();

}  // namespace rebbo
