#pragma once

#include "comms/HandOverChannel.h"

// Hand-overs through the Qt event loop of the user-interface thread: a posted
// event to an object living there.
std::unique_ptr<IHandOverChannel> MakeQtHandOverChannel(std::function<void()> serve);

// Makes the Qt event loop the watchers' way to the user-interface thread.
void InstallQtHandOverChannel();
