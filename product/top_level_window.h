#pragma once

#include <windows.h>

#include <exception>

namespace pemrix::product {

// What tells the two programs' one window apart.
struct TopLevelWindow {
    const char* class_name;
    const char* title;
    WNDPROC procedure;
    int width;
    int height;
};

// Registers the window's class, shows the window with `create_param` as its
// creation parameter and pumps messages until WM_QUIT. Returns the program's
// exit code: 1 when the window cannot be made.
inline int RunTopLevelWindow(HINSTANCE instance, int show, const TopLevelWindow& window_info, void* create_param) {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_info.procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = window_info.class_name;
    if (RegisterClassExA(&window_class) == 0) return 1;

    HWND window = CreateWindowExA(0, window_info.class_name, window_info.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  window_info.width, window_info.height, nullptr, nullptr, instance, create_param);
    if (window == nullptr) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

// The body of WinMain: runs `run`, and ends with 1 when it throws.
template <typename Run>
int ExitCodeOf(Run&& run) noexcept {
    try {
        return run();
    } catch (const std::exception&) {
        return 1;
    }
}

}  // namespace pemrix::product
