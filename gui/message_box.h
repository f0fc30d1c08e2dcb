#pragma once

#include <windows.h>

#include <string>

#include "gui/window_template.h"

namespace pemrix::gui {

// Shows Windows' message box with `text` and `caption` (ANSI code page) and
// `style` (MB_*), owned by the loaded window of `owner`, or by no window when
// it is not loaded, and gives the button that dismissed it. Until then every
// loaded window of the program is disabled, owned windows included, so that
// none of them takes input, close requests included. A quit message waiting
// in the queue would close the box at once, unseen: it waits until the box
// is dismissed. A box whose owner goes while it is up is shown again without
// one: it is always answered.
int ShowMessageBox(const WindowTemplate& owner, const std::string& text, const std::string& caption, UINT style);

}  // namespace pemrix::gui
