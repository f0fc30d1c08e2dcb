/*
 * Reads and writes a small set of properties of loaded windows and their controls, found by
 * template and control name. Each public call resolves a handle through FindLoaded and
 * FindControl; when none is found a read gives 0 and a write does nothing. Read and Write map each
 * Property onto position, visibility and enablement calls. Positions go through Place, so a child
 * is measured in its parent's client coordinates, the same space SetWindowPos takes for it.
 */
#include "gui/window_properties.h"

#include <string>

#include "gui/window_events.h"
#include "win/ansi_text.h"

namespace pemrix::gui {
namespace {

// Left and top of the outer rectangle: screen coordinates for a window
// without parent, the parent's client coordinates for a child.
POINT Place(HWND handle) {
    RECT rect{};
    GetWindowRect(handle, &rect);
    POINT place{rect.left, rect.top};
    // Maps from screen coordinates (null source) into the parent's client coordinates.
    if (GetWindowLongPtrW(handle, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(handle), &place, 1);
    return place;
}

std::int32_t Read(HWND handle, Property property) {
    switch (property) {
        case Property::Left:
            return Place(handle).x;
        case Property::Top:
            return Place(handle).y;
        case Property::Visible:
            // IsWindowVisible is also false for a control whose parent is hidden.
            return IsWindowVisible(handle) ? 1 : 0;
        case Property::Disabled:
            // Inverted: 1 means disabled.
            return IsWindowEnabled(handle) ? 0 : 1;
    }
    return 0;
}

void MoveTo(HWND handle, std::int32_t left, std::int32_t top) {
    const POINT place = Place(handle);
    // Skipping an unchanged position means no WM_MOVE is sent, so no position_changed event is
    // raised.
    if (place.x == left && place.y == top) return;
    SetWindowPos(handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Write(HWND handle, Property property, std::int32_t value) {
    switch (property) {
        case Property::Left:
            // Writing Left keeps the current top; writing Top below keeps the current left.
            MoveTo(handle, value, Place(handle).y);
            break;
        case Property::Top:
            MoveTo(handle, Place(handle).x, value);
            break;
        case Property::Visible:
            // Any nonzero value shows; only 0 hides.
            ShowWindow(handle, value ? SW_SHOW : SW_HIDE);
            break;
        case Property::Disabled:
            // The control repaints itself on WM_ENABLE.
            EnableWindow(handle, value ? FALSE : TRUE);
            break;
    }
}

HWND WindowHandle(const WindowTemplate& window) {
    const LoadedWindow* loaded = FindLoaded(window);
    return loaded ? loaded->handle : nullptr;
}

HWND ControlHandle(const WindowTemplate& window, std::string_view control) {
    const LoadedWindow* loaded = FindLoaded(window);
    const LoadedControl* found = loaded ? FindControl(*loaded, control) : nullptr;
    return found ? found->handle : nullptr;
}

}  // namespace

std::int32_t GetWindowProperty(const WindowTemplate& window, Property property) {
    HWND handle = WindowHandle(window);
    return handle ? Read(handle, property) : 0;
}

void SetWindowProperty(const WindowTemplate& window, Property property, std::int32_t value) {
    if (HWND handle = WindowHandle(window)) Write(handle, property, value);
}

std::int32_t GetControlProperty(const WindowTemplate& window, std::string_view control, Property property) {
    HWND handle = ControlHandle(window, control);
    return handle ? Read(handle, property) : 0;
}

void SetControlProperty(const WindowTemplate& window, std::string_view control, Property property,
                        std::int32_t value) {
    if (HWND handle = ControlHandle(window, control)) Write(handle, property, value);
}

void MoveWindowTo(const WindowTemplate& window, std::int32_t left, std::int32_t top) {
    if (HWND handle = WindowHandle(window)) MoveTo(handle, left, top);
}

void MakeVisible(const WindowTemplate& window) {
    SetWindowProperty(window, Property::Visible, 1);
}

void MakeControlDisabled(const WindowTemplate& window, std::string_view control, bool disabled) {
    SetControlProperty(window, control, Property::Disabled, disabled ? 1 : 0);
}

void SetLabelText(const WindowTemplate& window, std::string_view control, std::string_view text) {
    HWND handle = ControlHandle(window, control);
    if (!handle) return;
    // Text that cannot be converted leaves the label empty.
    SetWindowTextW(handle, win::AnsiToWide(text).value_or(L"").c_str());
}

LRESULT SendWindowMessage(const WindowTemplate& window, UINT message, WPARAM w, LPARAM l) {
    HWND handle = WindowHandle(window);
    // Sent through the ANSI entry point, so text carried in the message is read in the ANSI code
    // page.
    return handle ? SendMessageA(handle, message, w, l) : 0;
}

}  // namespace pemrix::gui
