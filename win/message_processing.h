#pragma once

namespace pemrix::win {

// Dispatches the queued messages of this thread one after the other until
// the queue is empty or the next message is WM_QUIT, which stays queued.
void ProcessPendingMessages();

}  // namespace pemrix::win
