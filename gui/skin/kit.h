#pragma once

#include <windows.h>

#include <string_view>

#include "gui/image_button.h"

namespace pemrix::skin {

// The kit's three controls are child windows of the skinned window. The
// kit borrows the bitmaps it is given; they must outlive the controls.

// The kit's default skins: RCDATA pictures of the program's resources.
inline constexpr const wchar_t* kDefaultButtonSkin[4] = {L"SKIN_CLOSE_NORMAL", L"SKIN_CLOSE_HOVER",
                                                        L"SKIN_CLOSE_PRESSED", L"SKIN_CLOSE_DISABLED"};
inline constexpr const wchar_t* kDefaultWindowFace = L"SKIN_WINDOW_FACE";

// Registers the kit's window classes once per process.
void RegisterKitClasses();

using ButtonSkin = gui::ImageButtonPictures;

struct WindowSkin {
    HBITMAP face = nullptr;  // tiled over the window
};

// The window skin: an invisible component control of `window` that turns
// `window` into a borderless pop-up of its present outer size and paints it
// with `skin`. The skin paints a child's background too: a child that sends
// the window WM_ERASEBKGND with its own DC (origin moved) gets the face
// under it.
HWND CreateWindowExSkin(HWND window, RECT bounds, UINT id, const WindowSkin& skin);

struct LabelStyle {
    std::wstring_view font_face;
    int font_height = 12;  // pixels
    COLORREF colour = RGB(226, 232, 240);
};

// A one-line label over its parent's background. Its text is the window
// text: WM_SETTEXT (SetWindowTextW) changes it and repaints.
HWND CreateLabelEx(HWND parent, RECT bounds, UINT id, std::wstring_view text, const LabelStyle& style);

// A skinned push button: the image button's behaviour, its state picture
// stretched over the whole button. Its click, the kit button's event 0,
// reaches the parent as WM_COMMAND with MAKEWPARAM(id, 0) (BN_CLICKED) and
// the button as lParam.
HWND CreateButtonEx(HWND parent, RECT bounds, UINT id, const ButtonSkin& skin);

}  // namespace pemrix::skin
