#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "gui/window_template.h"

namespace pemrix::gui {

// The picture box: `picture` (PNG, JPEG or GIF bytes that outlive the
// control) at its natural size at the top-left corner, on `background`.
// An animated GIF plays on a worker thread of the control's own, every
// frame for its own delay, looping without end; the worker alone draws the
// picture, and stops when the control is destroyed. A left press raises
// `left_button_down` (unless the platform dropped it before).
HWND CreatePictureBox(HWND parent, RECT bounds, UINT id, std::span<const std::uint8_t> picture,
                      COLORREF background, MouseDownHandler left_button_down);

// The shortest time a frame stays, whatever its GIF delay: a delay of 0
// cannot spin the worker.
inline constexpr unsigned kMinFrameDurationMs = 10;

// The time a frame stays: its GIF delay, but at least kMinFrameDurationMs.
unsigned FrameDuration(unsigned delay_ms);

// The key state of a mouse message's wParam as the template handlers take
// it: 1 Ctrl, 2 Shift, 4 Alt (read from the keyboard), added together.
std::int32_t MouseKeyState(WPARAM w, bool alt_down);

}  // namespace pemrix::gui
