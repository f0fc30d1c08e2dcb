// Looks at a running PemrixSetup from inside the same Wine session, the way
// another program on the desktop would: lists its top-level windows, reads
// the strip's label, and sends the system's close request.
//
//   window_probe list          "count <MainWindows>", then one line per window:
//                              role x y width height visible, then
//                              "label <text>" and "foreground <role>"
//   window_probe close main    posts WM_CLOSE to MainWindow (or "strip")
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Found {
    HWND main = nullptr;
    HWND strip = nullptr;
    int mains = 0;  // more than one: another installer is running too
};

BOOL CALLBACK Collect(HWND window, LPARAM l) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, L"PemrixWindow") != 0) return TRUE;
    auto* found = reinterpret_cast<Found*>(l);
    if (GetWindow(window, GW_OWNER)) {
        found->strip = window;
    } else {
        found->main = window;
        ++found->mains;
    }
    return TRUE;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void Print(const char* role, HWND window) {
    if (!window) return;
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%s %ld %ld %ld %ld %d\n", role, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                IsWindowVisible(window) ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    Found found;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) {
        std::printf("count %d\n", found.mains);
        Print("main", found.main);
        Print("strip", found.strip);
        if (found.strip) {
            HWND label = FindWindowExW(found.strip, nullptr, L"PemrixSkinLabelEx", nullptr);
            wchar_t text[256] = {};
            // WM_GETTEXT crosses the process boundary; GetWindowText would not.
            if (label) SendMessageTimeoutW(label, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
            std::printf("label %s\n", Utf8(text).c_str());
        }
        HWND foreground = GetForegroundWindow();
        std::printf("foreground %s\n", foreground == nullptr ? "none"
                                       : foreground == found.main ? "main"
                                       : foreground == found.strip ? "strip" : "other");
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "close") == 0) {
        HWND target = std::strcmp(argv[2], "strip") == 0 ? found.strip : found.main;
        if (!target) return 1;
        return PostMessageW(target, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: window_probe list | close main|strip\n");
    return 2;
}
