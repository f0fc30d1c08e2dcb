#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "gui/window_template.h"

namespace pemrix::gui {

// Properties by index. Reads of a window or control that is not loaded give
// 0; writes to one do nothing.
enum class Property : std::int32_t {
    Left = 0,      // outer rectangle: screen coordinates for a window without parent,
    Top = 1,       // the parent's client coordinates for a control
    Visible = 5,   // writing 1 shows (and activates) a window
    Disabled = 6,  // a disabled control repaints at once
};

std::int32_t GetWindowProperty(const WindowTemplate& window, Property property);
void SetWindowProperty(const WindowTemplate& window, Property property, std::int32_t value);
std::int32_t GetControlProperty(const WindowTemplate& window, std::string_view control, Property property);
void SetControlProperty(const WindowTemplate& window, std::string_view control, Property property,
                        std::int32_t value);

// Moves a window to `left`, `top`; width and height stay. Nothing happens
// when the rectangle would not change.
void MoveWindowTo(const WindowTemplate& window, std::int32_t left, std::int32_t top);

// Shows the window with the system's show command, which activates it.
void MakeVisible(const WindowTemplate& window);

// Disables (or enables) a control; it repaints at once.
void MakeControlDisabled(const WindowTemplate& window, std::string_view control, bool disabled);

// Hands `text` (ANSI code page) to a kit label.
void SetLabelText(const WindowTemplate& window, std::string_view control, std::string_view text);

// SendMessageA to the loaded window; 0 when it is not loaded.
LRESULT SendWindowMessage(const WindowTemplate& window, UINT message, WPARAM w, LPARAM l);

}  // namespace pemrix::gui
