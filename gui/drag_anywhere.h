#pragma once

#include <windows.h>

namespace pemrix::gui {

// Applies the DragAnywhere setting to a message taken from the queue: a left
// press on such a window's client area, or on a control of it whose kind
// allows dragging, posts WM_NCLBUTTONDOWN/HTCAPTION to the window. True
// when the press must not be delivered (it was on such a control).
bool ApplyDragAnywhere(const MSG& msg);

}  // namespace pemrix::gui
