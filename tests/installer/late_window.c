// Stands in for a product that is slow to come up: it shows its window
// without activating it, brings it to the front a while later, and takes a
// while more before it reaches its message loop. Its title says how far it
// has got: "shown", "in front", then "in its loop".
#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    (void)previous;
    (void)command_line;
    (void)show;
    WNDCLASSA window_class = {0};
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = "LateWindow";
    if (!RegisterClassA(&window_class)) return 1;
    HWND window = CreateWindowExA(0, "LateWindow", "shown", WS_OVERLAPPEDWINDOW, 300, 300, 400, 200, NULL, NULL,
                                  instance, NULL);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Sleep(500);
    SetForegroundWindow(window);
    SetWindowTextA(window, "in front");
    Sleep(500);
    SetWindowTextA(window, "in its loop");
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
