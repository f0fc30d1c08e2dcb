// Looks at a running PemrixSetup from inside the same Wine session, the way
// another program on the desktop would: lists its top-level windows, reads
// the strip's label and the installer's message box, and sends the system's
// close request.
//
//   window_probe list          "count <MainWindows>", then one line per window:
//                              role x y width height visible, then
//                              "label <text>" and "foreground <role>"
//   window_probe close main    posts WM_CLOSE to MainWindow (or "strip")
//   window_probe box           the installer's message box ("#32770" windows
//                              of MainWindow's process):
//                                box <count>            0: none; then, for the first:
//                                rect x y width height
//                                owner main|strip|other|none
//                                caption <text>
//                                text <text>            "\r", "\n", "\t", "\\" escaped
//                                icon x y width height  or "icon none"
//                                buttons <id>...        the visible push buttons
//                                foreground box|main|strip|other|none
//                              and in any case "enabled main <0|1> strip <0|1>"
//   window_probe reason CODE   the system's text for an error code (decimal,
//                              or 0x hex), trailing blanks and line breaks
//                              cut, escaped as the box's text
//   window_probe desktop       the desktop folder, as programs are told it
//   window_probe at X Y        what is in front at that point of the screen:
//                              "button" (the install button, enabled or
//                              not), "main", "strip", "other" (another
//                              program's window) or "none"
//   window_probe watch MS      looks every 10 ms for up to MS milliseconds
//                              and prints each event once, as it happens:
//                              "ready" when both windows are shown, then
//                              "box" when the installer's message box is up,
//                              "product" when the installed product's window
//                              is shown, and "hidden" when MainWindow or the
//                              strip is no longer shown (the program is
//                              ending); it ends there. Exit status 1 when
//                              the time ran out first.
//
// Texts are printed as UTF-8.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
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

// One line of output for a text that may hold line breaks.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

// The text of a window of another process: WM_GETTEXT crosses the process
// boundary; GetWindowText would not ask the window.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &copied)) {
        return {};
    }
    text.resize(copied);
    return text;
}

void PrintRect(const char* role, HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%s %ld %ld %ld %ld\n", role, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void Print(const char* role, HWND window) {
    if (!window) return;
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%s %ld %ld %ld %ld %d\n", role, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                IsWindowVisible(window) ? 1 : 0);
}

struct Boxes {
    DWORD process = 0;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectBoxes(HWND window, LPARAM l) {
    auto* boxes = reinterpret_cast<Boxes*>(l);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::wcscmp(name, L"#32770") == 0 && process == boxes->process) boxes->windows.push_back(window);
    return TRUE;
}

struct BoxParts {
    HWND icon = nullptr;
    std::wstring text;
    std::vector<int> buttons;
};

BOOL CALLBACK CollectBoxParts(HWND child, LPARAM l) {
    auto* parts = reinterpret_cast<BoxParts*>(l);
    if (!IsWindowVisible(child)) return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(name, L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            DWORD_PTR icon = 0;
            SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
            if (icon) parts->icon = child;
        } else if (std::wstring text = TextOf(child); !text.empty()) {
            parts->text = text;
        }
    } else if (_wcsicmp(name, L"Button") == 0) {
        parts->buttons.push_back(GetDlgCtrlID(child));
    }
    return TRUE;
}

const char* Role(HWND window, const Found& found) {
    return window == nullptr ? "none" : window == found.main ? "main" : window == found.strip ? "strip" : "other";
}

// The message boxes of the process that owns `main`.
Boxes BoxesOf(HWND main) {
    Boxes boxes;
    if (main) GetWindowThreadProcessId(main, &boxes.process);
    if (boxes.process) EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

int ReportBox(const Found& found) {
    const Boxes boxes = BoxesOf(found.main);
    std::printf("box %d\n", static_cast<int>(boxes.windows.size()));
    if (!boxes.windows.empty()) {
        HWND box = boxes.windows.front();
        PrintRect("rect", box);
        std::printf("owner %s\n", Role(GetWindow(box, GW_OWNER), found));
        std::printf("caption %s\n", Escaped(Utf8(TextOf(box))).c_str());
        BoxParts parts;
        EnumChildWindows(box, CollectBoxParts, reinterpret_cast<LPARAM>(&parts));
        std::printf("text %s\n", Escaped(Utf8(parts.text)).c_str());
        if (parts.icon) {
            PrintRect("icon", parts.icon);
        } else {
            std::printf("icon none\n");
        }
        std::printf("buttons");
        for (const int id : parts.buttons) std::printf(" %d", id);
        std::printf("\n");
        HWND foreground = GetForegroundWindow();
        std::printf("foreground %s\n", foreground == box ? "box" : Role(foreground, found));
    }
    std::printf("enabled main %d strip %d\n", found.main && IsWindowEnabled(found.main) ? 1 : 0,
                found.strip && IsWindowEnabled(found.strip) ? 1 : 0);
    return 0;
}

int ReportReason(const char* code_text) {
    const bool hex = code_text[0] == '0' && (code_text[1] == 'x' || code_text[1] == 'X');
    char* end = nullptr;
    const unsigned long code = std::strtoul(hex ? code_text + 2 : code_text, &end, hex ? 16 : 10);
    if (end == code_text || *end != '\0') {
        std::fprintf(stderr, "not a code: %s\n", code_text);
        return 2;
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0,
                                        nullptr);
    if (length == 0) {
        std::fprintf(stderr, "the system has no text for %s (FormatMessageW failed with %lu)\n", code_text,
                     GetLastError());
        return 1;
    }
    std::wstring reason(text, length);
    LocalFree(text);
    reason.erase(reason.find_last_not_of(L" \t\r\n") + 1);
    std::printf("%s\n", Escaped(Utf8(reason)).c_str());
    return 0;
}

bool Shown(HWND window) { return window && IsWindow(window) && IsWindowVisible(window); }

int ReportAt(const Found& found, const char* x_text, const char* y_text) {
    const POINT point = {std::atol(x_text), std::atol(y_text)};
    // A disabled button is skipped by WindowFromPoint, but not by the
    // search among the children of the window found there.
    HWND top = WindowFromPoint(point);
    top = top ? GetAncestor(top, GA_ROOT) : nullptr;
    if (top && top == found.main) {
        POINT inside = point;
        ScreenToClient(top, &inside);
        HWND child = ChildWindowFromPointEx(top, inside, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        wchar_t name[64] = {};
        if (child && child != top) GetClassNameW(child, name, 64);
        std::printf("%s\n", std::wcscmp(name, L"PemrixImageButton") == 0 ? "button" : "main");
        return 0;
    }
    std::printf("%s\n", Role(top, found));
    return 0;
}

int Watch(const char* milliseconds_text) {
    const ULONGLONG end = GetTickCount64() + std::strtoul(milliseconds_text, nullptr, 10);
    bool ready = false;
    bool box = false;
    bool product = false;
    Found found;
    while (GetTickCount64() < end) {
        if (!product) {
            product = Shown(FindWindowW(L"PemrixMainWindow", nullptr));
            if (product) {
                std::printf("product\n");
                std::fflush(stdout);
            }
        }
        if (!ready) {
            found = Found{};
            EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
            ready = Shown(found.main) && Shown(found.strip);
            if (ready) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        } else {
            if (!box) {
                for (HWND window : BoxesOf(found.main).windows) box = box || IsWindowVisible(window);
                if (box) {
                    std::printf("box\n");
                    std::fflush(stdout);
                }
            }
            if (!Shown(found.main) || !Shown(found.strip)) {
                std::printf("hidden\n");
                std::fflush(stdout);
                return 0;
            }
        }
        Sleep(10);
    }
    return 1;
}

int ReportDesktop() {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return 1;
    std::printf("%s\n", Utf8(path).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "reason") == 0) return ReportReason(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "desktop") == 0) return ReportDesktop();
    if (argc >= 3 && std::strcmp(argv[1], "watch") == 0) return Watch(argv[2]);
    Found found;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) {
        std::printf("count %d\n", found.mains);
        Print("main", found.main);
        Print("strip", found.strip);
        if (found.strip) {
            HWND label = FindWindowExW(found.strip, nullptr, L"PemrixSkinLabelEx", nullptr);
            wchar_t text[256] = {};
            if (label) SendMessageTimeoutW(label, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
            std::printf("label %s\n", Utf8(text).c_str());
        }
        HWND foreground = GetForegroundWindow();
        std::printf("foreground %s\n", Role(foreground, found));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "box") == 0) return ReportBox(found);
    if (argc >= 4 && std::strcmp(argv[1], "at") == 0) return ReportAt(found, argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "close") == 0) {
        HWND target = std::strcmp(argv[2], "strip") == 0 ? found.strip : found.main;
        if (!target) return 1;
        return PostMessageW(target, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: window_probe list | box | close main|strip | at X Y | watch MS | reason CODE | desktop\n");
    return 2;
}
