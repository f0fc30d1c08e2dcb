/*
 * Keeps the program's loaded windows and turns their window messages into the template's event
 * handlers. LoadWindow adds a LoadedWindow record before calling CreateWindowExW, so WindowProc
 * can attach the handle at WM_NCCREATE. It then creates the controls from the template and raises
 * the created, position and size events. Every handler runs through Guarded, so an exception ends
 * the program through FatalError instead of leaving a window procedure. RaiseEvent is gated by the
 * creation count and the stop flag. A record is removed at WM_NCDESTROY, which may post the quit
 * message. Pictures are decoded on first use and cached by name until ReleaseTemplatePictures.
 */
#include "gui/window_loading.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>

#include "gui/drag_anywhere.h"
#include "gui/gdi_object.h"
#include "gui/image_button.h"
#include "gui/picture.h"
#include "gui/picture_box.h"
#include "gui/skin/kit.h"
#include "gui/window_events.h"
#include "win/fatal_error.h"
#include "win/message_dispatch.h"

namespace pemrix::gui {
namespace {

constexpr wchar_t kWindowClass[] = L"PemrixWindow";
// Ids are handed out in template order, one per control template, including those whose control
// could not be created: the third template always gets 102.
constexpr UINT kFirstControlId = 100;

// All of this lives on the GUI thread.
std::vector<std::unique_ptr<LoadedWindow>> g_windows;
// A count rather than a flag, so holds nest: events flow again only when the last hold ends.
int g_creating = 0;  // windows being created right now
bool g_events_stopped = false;
bool g_quit_when_last_window_goes = false;
// Created by the first TemplatePicture call and deleted by ReleaseTemplatePictures; a later lookup
// starts a fresh, empty cache.
std::map<std::wstring, ScopedBitmap>* g_pictures = nullptr;

// Holds events for its lifetime; the destructor also runs on the early return after a failed
// CreateWindowExW, so a failed load never leaves events blocked.
class CreationHold {
public:
    CreationHold() { ++g_creating; }
    CreationHold(const CreationHold&) = delete;
    CreationHold& operator=(const CreationHold&) = delete;
    ~CreationHold() { --g_creating; }
};

bool EventsFlow() {
    return g_creating == 0 && !g_events_stopped;
}

// Only for handlers that return nothing the caller needs; callers that want a result capture it by
// reference, as WindowProc and the close request do.
template <typename Call>
void Guarded(Call call) {
    try {
        call();
    } catch (const std::bad_alloc&) {
        win::FatalError("Out of memory.");
    } catch (...) {
        win::FatalError("An unexpected error ended Pemrix Setup.");
    }
}

// The high bit marks a system colour whose index sits in the low byte: kButtonFace resolves to
// GetSysColor(COLOR_BTNFACE), and any value without that bit is used as it is.
COLORREF ResolveColour(COLORREF colour) {
    return (colour & kSystemColour) ? GetSysColor(static_cast<int>(colour & 0xFF)) : colour;
}

// Compares addresses only, so it is fine to call with a pointer whose record a handler may already
// have freed; the pointer must not be dereferenced until this returns true.
bool StillLoaded(const LoadedWindow* window) {
    return std::any_of(g_windows.begin(), g_windows.end(), [&](const auto& w) { return w.get() == window; });
}

// Erasing destroys the record, so every pointer to it dangles afterwards.
void Forget(const LoadedWindow* window) {
    std::erase_if(g_windows, [&](const auto& w) { return w.get() == window; });
}

RECT OuterRect(HWND handle) {
    RECT rect{};
    GetWindowRect(handle, &rect);
    return rect;
}

// The solid colour goes down first, so it is what shows wherever the tiled picture does not cover.
void PaintBackground(const LoadedWindow& window, HDC dc) {
    RECT client{};
    GetClientRect(window.handle, &client);
    ScopedBrush brush(CreateSolidBrush(ResolveColour(window.source->background)));
    FillRect(dc, &client, brush.get());
    DrawTiled(dc, TemplatePicture(window.source->background_picture), client);
}

LRESULT HandleMessage(HWND handle, UINT message, WPARAM w, LPARAM l) {
    // Null for windows not in the list, and for messages that arrive before WM_NCCREATE has stored
    // the handle; those go straight to DefWindowProcW.
    LoadedWindow* window = FindLoadedByHandle(handle);
    switch (message) {
        case WM_ERASEBKGND:
            if (!window) break;
            PaintBackground(*window, reinterpret_cast<HDC>(w));
            return 1;
        case WM_MOVE:
        case WM_SIZE: {
            // Moves and sizes reported during creation raise nothing; the baseline for later
            // comparisons is taken once creation is over.
            if (!window || !window->created) break;
            // Raised for a new position or size only: a repeated report of
            // the same rectangle is no change.
            const RECT now = OuterRect(handle);
            // Example: moving from (100,100) to (120,100) at the same size changes only
            // last_position, so only position_changed is raised.
            if (message == WM_MOVE) {
                const POINT position{now.left, now.top};
                const POINT before = std::exchange(window->last_position, position);
                if (position.x != before.x || position.y != before.y) RaiseEvent(window->source->position_changed);
            } else {
                const SIZE size{now.right - now.left, now.bottom - now.top};
                const SIZE before = std::exchange(window->last_size, size);
                if (size.cx != before.cx || size.cy != before.cy) RaiseEvent(window->source->size_changed);
            }
            return 0;
        }
        case WM_COMMAND: {
            // l is 0 for menu and accelerator commands, and only a button click from a child
            // control is handled here.
            if (!window || l == 0 || HIWORD(w) != BN_CLICKED) break;
            for (const LoadedControl& control : window->controls) {
                if (control.handle != reinterpret_cast<HWND>(l)) continue;
                // A click from any other kind of control is swallowed without raising an event.
                if (control.source->kind == ControlKind::ImageButton || control.source->kind == ControlKind::ButtonEx)
                    RaiseEvent(control.source->clicked);
                return 0;
            }
            break;
        }
        case WM_CLOSE: {
            if (!window) break;
            // A disabled window takes no close request, as it takes no other
            // input: while a message box is up its owner stays.
            if (!IsWindowEnabled(handle)) return 0;
            const CloseHandler asked = window->source->close_requested;
            // Without a handler, or while events are held, the request goes on to DefWindowProcW,
            // which destroys the window.
            if (!asked || !EventsFlow()) break;
            bool close = true;
            Guarded([&] { close = asked(); });
            if (!close) return 0;
            break;
        }
        case WM_KEYDOWN:
            // Escape goes through WM_CLOSE, so it meets the same disabled check and close handler
            // as Alt+F4.
            if (window && w == VK_ESCAPE && window->source->escape_closes) {
                SendMessageW(handle, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            if (window) {
                // The record is freed here; window must not be used after this line.
                Forget(window);
                if (g_quit_when_last_window_goes && g_windows.empty()) PostQuitMessage(0);
            }
            break;
    }
    return DefWindowProcW(handle, message, w, l);
}

LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM w, LPARAM l) {
    // lpCreateParams is the record LoadWindow passed to CreateWindowExW; storing the handle here
    // lets FindLoadedByHandle find it for every later message.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        static_cast<LoadedWindow*>(create->lpCreateParams)->handle = handle;
    }
    LRESULT result = 0;
    Guarded([&] { result = HandleMessage(handle, message, w, l); });
    return result;
}

void RegisterWindowClass() {
    // The static lambda runs once per process: a failed registration is not retried, and it shows
    // up only when CreateWindowExW later fails and LoadWindow returns false.
    static const bool registered = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = WindowProc;
        cls.hInstance = instance;
        cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // The program's icon; a program without one gets the system's.
        cls.hIcon = LoadIconW(instance, L"DEFAULT_ICON");
        cls.hIconSm = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), 0));
        cls.lpszClassName = kWindowClass;
        // Presses reach DragAnywhere before any window sees them.
        win::SetQueuedMessageFilter(ApplyDragAnywhere);
        return RegisterClassExW(&cls) != 0;
    }();
    (void)registered;
}

// WS_CLIPCHILDREN is always set. A borderless window is a bare popup. Otherwise an owned window is
// a captioned popup and an unowned one is overlapped. Without the control box there are no
// minimize or maximize buttons, whatever the template asks for.
DWORD StyleOf(const WindowTemplate& source, bool owned) {
    DWORD style = WS_CLIPCHILDREN;
    if (source.border == BorderStyle::None) return style | WS_POPUP;
    style |= (owned ? WS_POPUP : WS_OVERLAPPED) | WS_CAPTION;
    if (source.control_box) {
        style |= WS_SYSMENU;
        if (source.minimize_button) style |= WS_MINIMIZEBOX;
        if (source.maximize_button) style |= WS_MAXIMIZEBOX;
    }
    return style;
}

DWORD ExStyleOf(const WindowTemplate& source, bool owned) {
    DWORD ex_style = 0;
    // An owned window never has a taskbar button of its own.
    if (source.show_in_taskbar && !owned) ex_style |= WS_EX_APPWINDOW;
    if (source.always_on_top) ex_style |= WS_EX_TOPMOST;
    return ex_style;
}

// Centres on the primary screen: a width of 400 on a 1920-pixel screen gives left (1920 - 400) / 2
// = 760.
POINT StartingPlace(const WindowTemplate& source) {
    if (source.start_position == StartPosition::Manual) return POINT{source.left, source.top};
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - source.width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - source.height) / 2};
}

// Returns null for a kind it does not know or a control that fails to be created; the caller then
// skips that template. A null picture name gives a null bitmap through TemplatePicture.
HWND CreateControl(HWND parent, const ControlTemplate& control, UINT id) {
    const RECT bounds{control.left, control.top, control.left + control.width, control.top + control.height};
    const auto picture = [&](std::size_t i) { return TemplatePicture(control.pictures[i]); };
    switch (control.kind) {
        case ControlKind::ImageButton:
            return CreateImageButton(parent, bounds, id, ImageButtonPictures{picture(0), picture(1), picture(2), picture(3)});
        case ControlKind::PictureBox:
            // The picture box gets the raw resource bytes, not a decoded bitmap, or an empty span
            // when no picture is named.
            return CreatePictureBox(parent, bounds, id, control.pictures[0] ? ResourceBytes(control.pictures[0])
                                                                            : std::span<const std::uint8_t>{},
                                    control.background, control.left_button_down);
        case ControlKind::LabelEx:
            return skin::CreateLabelEx(parent, bounds, id, control.text ? control.text : L"",
                                       skin::LabelStyle{control.font ? control.font : L""});
        case ControlKind::ButtonEx: {
            const auto skinned = [&](std::size_t i) {
                // Each of the four states falls back on its own to the kit's default picture name.
                return TemplatePicture(control.pictures[i] ? control.pictures[i] : skin::kDefaultButtonSkin[i]);
            };
            return skin::CreateButtonEx(parent, bounds, id, skin::ButtonSkin{skinned(0), skinned(1), skinned(2), skinned(3)});
        }
        case ControlKind::WindowEx:
            // The parent window itself is reskinned; the handle recorded as this control is the
            // kit's child component.
            return skin::CreateWindowExSkin(
                parent, bounds, id,
                skin::WindowSkin{TemplatePicture(control.pictures[0] ? control.pictures[0] : skin::kDefaultWindowFace)});
    }
    return nullptr;
}

}  // namespace

// Records with no handle yet, such as one still before WM_NCCREATE, do not count as loaded.
LoadedWindow* FindLoaded(const WindowTemplate& source) {
    for (const auto& window : g_windows)
        if (window->source == &source && window->handle) return window.get();
    return nullptr;
}

LoadedWindow* FindLoadedByHandle(HWND handle) {
    for (const auto& window : g_windows)
        if (window->handle == handle) return window.get();
    return nullptr;
}

// The first control with a matching name wins when names repeat.
const LoadedControl* FindControl(const LoadedWindow& window, std::string_view name) {
    for (const LoadedControl& control : window.controls)
        if (name == control.source->name) return &control;
    return nullptr;
}

std::vector<HWND> LoadedWindowHandles() {
    std::vector<HWND> handles;
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it) handles.push_back((*it)->handle);
    return handles;
}

void RaiseEvent(EventHandler handler) {
    if (!handler || !EventsFlow()) return;
    Guarded(handler);
}

void RaiseMouseDown(MouseDownHandler handler, std::int32_t x, std::int32_t y, std::int32_t keys) {
    if (!handler || !EventsFlow()) return;
    Guarded([&] { handler(x, y, keys); });
}

void StopEvents() {
    g_events_stopped = true;
}

void SetQuitWhenLastWindowGoes(bool quit) {
    g_quit_when_last_window_goes = quit;
}

// The returned bitmap belongs to the cache and stays valid until ReleaseTemplatePictures. A failed
// decode is cached too, so the same name is never decoded twice.
HBITMAP TemplatePicture(const wchar_t* name) {
    if (!name) return nullptr;
    if (!g_pictures) g_pictures = new std::map<std::wstring, ScopedBitmap>;
    auto found = g_pictures->find(name);
    if (found == g_pictures->end()) found = g_pictures->emplace(name, DecodePicture(ResourceBytes(name))).first;
    return found->second.get();
}

void ReleaseTemplatePictures() {
    delete std::exchange(g_pictures, nullptr);
}

bool LoadWindow(const WindowTemplate& source, const WindowTemplate* owner) {
    // A template already loaded is left as it is, and the load reports success.
    if (FindLoaded(source)) return true;
    HWND owner_handle = nullptr;
    if (owner) {
        const LoadedWindow* loaded_owner = FindLoaded(*owner);
        if (!loaded_owner) return false;
        owner_handle = loaded_owner->handle;
    }
    RegisterWindowClass();

    // The record must exist before CreateWindowExW because WindowProc fills in its handle at
    // WM_NCCREATE. Holding it by unique_ptr keeps its address fixed while the vector grows.
    g_windows.push_back(std::make_unique<LoadedWindow>());
    LoadedWindow* window = g_windows.back().get();
    window->source = &source;
    {
        CreationHold hold;
        const POINT place = StartingPlace(source);
        const bool owned = owner_handle != nullptr;
        HWND handle = CreateWindowExW(ExStyleOf(source, owned), kWindowClass, source.caption ? source.caption : L"",
                                      StyleOf(source, owned), place.x, place.y, source.width, source.height,
                                      owner_handle, nullptr, GetModuleHandleW(nullptr), window);
        if (!handle) {
            // Removes the record that was added for this window; the hold still ends at the close
            // of the block.
            Forget(window);
            return false;
        }
        UINT id = kFirstControlId;
        for (const ControlTemplate& control : source.controls) {
            // id advances even when creation fails, keeping every control's id tied to its place
            // in the template.
            HWND control_handle = CreateControl(handle, control, id++);
            if (!control_handle) continue;
            if (!control.visible) ShowWindow(control_handle, SW_HIDE);
            if (!control.enabled) EnableWindow(control_handle, FALSE);
            window->controls.push_back(LoadedControl{&control, control_handle});
        }
        // Baseline for HandleMessage, so that the first real move or resize after loading is
        // compared against the created rectangle.
        const RECT rect = OuterRect(handle);
        window->last_position = POINT{rect.left, rect.top};
        window->last_size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
        window->created = true;
    }

    // Any of these handlers may destroy the window and free its record, so each following step
    // first checks that it is still loaded. The position and size events are raised once even
    // though nothing has moved.
    RaiseEvent(source.created);
    if (StillLoaded(window)) RaiseEvent(source.position_changed);
    if (StillLoaded(window)) RaiseEvent(source.size_changed);
    // Without this the window stays hidden, since its style never includes WS_VISIBLE.
    if (source.visible_at_load && StillLoaded(window)) ShowWindow(window->handle, SW_SHOW);
    return true;
}

void LoadStartupWindow(const WindowTemplate& source) {
    if (!LoadWindow(source, nullptr)) win::FatalError("Pemrix Setup cannot open its window.");
}

bool IsLoaded(const WindowTemplate& source) {
    return FindLoaded(source) != nullptr;
}

bool AnyWindowLoaded() {
    return !g_windows.empty();
}

// Destroying the newest window sends WM_NCDESTROY, which forgets its record and those of the
// windows it owns.
void DestroyLoadedWindows() {
    // Owned windows go with their owners; ask again each round.
    while (!g_windows.empty()) {
        HWND handle = g_windows.back()->handle;
        // A record with no handle, or a failed DestroyWindow, is dropped directly, so the loop
        // always shrinks the list.
        if (!handle || !DestroyWindow(handle)) g_windows.pop_back();
    }
}

}  // namespace pemrix::gui
