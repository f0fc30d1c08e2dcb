#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

namespace pemrix::gui {

// Window and control templates: plain data in the program's constant data.
// Names are source text (UTF-8), pictures are RCDATA resource names.

using EventHandler = void (*)();
// x and y in the control's client area (unsigned 16-bit parts of the
// position), keys: 1 Ctrl, 2 Shift, 4 Alt, added together.
using MouseDownHandler = void (*)(std::int32_t x, std::int32_t y, std::int32_t keys);
// Asked on the system's close request (WM_CLOSE: Alt+F4, the taskbar): the
// window closes when it gives true, as it does without a handler.
using CloseHandler = bool (*)();

// A system colour in place of an RGB value: kSystemColour | COLOR_xxx.
constexpr COLORREF kSystemColour = 0x80000000;
constexpr COLORREF kButtonFace = kSystemColour | COLOR_BTNFACE;

enum class ControlKind {
    ImageButton,  // pictures: normal, hover, pressed, disabled
    PictureBox,   // pictures[0]: the picture, animated when it has frames
    LabelEx,      // skin kit label
    ButtonEx,     // skin kit push button; pictures: normal, hover, pressed, disabled
    WindowEx,     // skin kit window skin; pictures[0]: the face tile
};

enum class BorderStyle { None, Fixed };
enum class StartPosition { Manual, CenterScreen };

struct ControlTemplate {
    const char* name = "";
    ControlKind kind = ControlKind::PictureBox;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    std::array<const wchar_t*, 4> pictures{};
    COLORREF background = kButtonFace;
    const wchar_t* text = nullptr;  // LabelEx
    const wchar_t* font = nullptr;  // LabelEx
    EventHandler clicked = nullptr;  // image button clicked; ButtonEx event 0
    MouseDownHandler left_button_down = nullptr;  // picture box
};

// The defaults are the platform's defaults for a window template.
struct WindowTemplate {
    const char* name = "";
    int left = 0, top = 0, width = 0, height = 0;
    bool visible_at_load = false;
    BorderStyle border = BorderStyle::Fixed;
    const wchar_t* caption = L"";
    bool control_box = true;
    bool minimize_button = true;
    bool maximize_button = false;
    StartPosition start_position = StartPosition::CenterScreen;
    bool show_in_taskbar = true;
    bool always_on_top = false;
    bool drag_anywhere = false;
    COLORREF background = kButtonFace;
    const wchar_t* background_picture = nullptr;  // tiled
    bool escape_closes = true;
    std::span<const ControlTemplate> controls = {};
    EventHandler created = nullptr;
    EventHandler position_changed = nullptr;
    EventHandler size_changed = nullptr;
    CloseHandler close_requested = nullptr;
};

// Whether a press on a control of this kind may drag a DragAnywhere window.
constexpr bool AllowsDragging(ControlKind kind) {
    return kind == ControlKind::PictureBox;
}

}  // namespace pemrix::gui
