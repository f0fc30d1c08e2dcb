#pragma once

namespace pemrix::gui {

// Ends the program: from here on no event of the program is raised; every
// loaded window is destroyed with its controls, the platform shuts down (COM
// closed), and the process exits with `exit_code`. Never returns.
[[noreturn]] void EndProgram(int exit_code);

}  // namespace pemrix::gui
