#pragma once

#include <windows.h>

namespace pemrix::platform {

// Delivers one message taken from the queue: the window layer's filters
// (such as dragging by the background) first, then translation and dispatch.
// Both the message loop and ProcessPendingMessages go through here.
void DispatchQueuedMessage(MSG& msg);

}  // namespace pemrix::platform
