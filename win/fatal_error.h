#pragma once

namespace pemrix::win {

// Shows `message` in a message box and ends the process with exit code -1.
[[noreturn]] void FatalError(const char* message);

}  // namespace pemrix::win
