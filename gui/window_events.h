#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gui/window_template.h"

// The window layer's own bookkeeping, shared by its files: the loaded
// windows and the gate through which every event of the program passes.
namespace pemrix::gui {

struct LoadedControl {
    const ControlTemplate* source = nullptr;
    HWND handle = nullptr;
};

struct LoadedWindow {
    const WindowTemplate* source = nullptr;
    HWND handle = nullptr;
    std::vector<LoadedControl> controls;
    // Events of this window flow once its creation is over.
    bool created = false;
    // The position and the size last reported, apart: one call that both
    // moves and resizes a window reports each change once.
    POINT last_position{};
    SIZE last_size{};
};

// The loaded window of `source`, or null.
LoadedWindow* FindLoaded(const WindowTemplate& source);
// The loaded window whose handle is `handle`, or null.
LoadedWindow* FindLoadedByHandle(HWND handle);
// The control `name` of `window`, or null.
const LoadedControl* FindControl(const LoadedWindow& window, std::string_view name);
// The handles of the loaded windows, latest load first.
std::vector<HWND> LoadedWindowHandles();

// Raises an event of the program unless events are held (a window is being
// created, or the program is ending). A handler that throws ends the
// program through the fatal error: no exception leaves a window procedure.
void RaiseEvent(EventHandler handler);
void RaiseMouseDown(MouseDownHandler handler, std::int32_t x, std::int32_t y, std::int32_t keys);

// From the end operation's first step on no event is raised.
void StopEvents();

// Set while the message loop runs: the destruction of the last loaded
// window then posts the quit message.
void SetQuitWhenLastWindowGoes(bool quit);

// A picture of the templates by resource name, decoded once (null when it
// is missing or cannot be decoded). Kept until the platform shuts down.
HBITMAP TemplatePicture(const wchar_t* name);
void ReleaseTemplatePictures();

}  // namespace pemrix::gui
