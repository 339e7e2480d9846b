#pragma once
// The one message Rebbo can show: the restart failed. It goes through this function so that the
// suite's message form can take it over in one place.
namespace rebbo {

void ShowRestartFailedMessage();

}  // namespace rebbo
