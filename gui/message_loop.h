#pragma once

namespace pemrix::gui {

// Runs the message loop until the quit message arrives; while it runs, the
// destruction of the last loaded window posts the quit message. Gives the
// quit message's exit code.
int RunMessageLoop();

}  // namespace pemrix::gui
