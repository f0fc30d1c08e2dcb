#pragma once

#include <windows.h>

namespace pemrix::win {

// Looks at a message taken from the queue before it is delivered; true when
// the message must not be delivered.
using QueuedMessageFilter = bool (*)(const MSG& msg);

// The window layer's filter (such as dragging by the background); one per
// process, set before its windows exist.
void SetQueuedMessageFilter(QueuedMessageFilter filter);

// Delivers one message taken from the queue: the filter first, then
// translation and dispatch. Both the message loop and ProcessPendingMessages
// go through here.
void DispatchQueuedMessage(MSG& msg);

}  // namespace pemrix::win
