#pragma once

// What the platform's own child controls (image button, picture box, the
// kit's controls) share: their window class, their creation and the pointer
// and repaint steps of their window procedures.

#include <windows.h>

namespace pemrix::gui {

// Registers a child control class of this module with the arrow cursor.
inline bool RegisterControlClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = procedure;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cls.lpszClassName = name;
    return RegisterClassExW(&cls) != 0;
}

// A visible child of `parent` at `bounds` (client coordinates) with control
// id `id`; `param` reaches WM_NCCREATE as lpCreateParams.
inline HWND CreateChildControl(HWND parent, const wchar_t* class_name, RECT bounds, UINT id, void* param) {
    return CreateWindowExW(0, class_name, L"", WS_CHILD | WS_VISIBLE, bounds.left, bounds.top,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), param);
}

// Whether the point of a mouse message's `l` lies in the window's client area.
inline bool PointerOver(HWND window, LPARAM l) {
    RECT client{};
    GetClientRect(window, &client);
    const POINT point{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    return PtInRect(&client, point) != FALSE;
}

// Paints the whole window now, without erasing first.
inline void Repaint(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

}  // namespace pemrix::gui
