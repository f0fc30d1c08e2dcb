#include "platform/message_dispatch.h"

namespace pemrix::platform {

void DispatchQueuedMessage(MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace pemrix::platform
