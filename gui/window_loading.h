#pragma once

#include "gui/window_template.h"

namespace pemrix::gui {

// Loads a window from its template, not modal, owned by the loaded window
// of `owner` when one is given. Nothing is raised while the window and its
// controls are created; then its created, position-changed and size-changed
// events follow (each of the last two only while the window still exists),
// and all of them have run when the load returns. False when the window
// could not be created or the owner is not loaded (nothing is loaded then).
// A template that is loaded already stays as it is, and the load gives true.
bool LoadWindow(const WindowTemplate& window, const WindowTemplate* owner = nullptr);

// The start-up window: loaded without an owner; a failure is fatal.
void LoadStartupWindow(const WindowTemplate& window);

bool IsLoaded(const WindowTemplate& window);
bool AnyWindowLoaded();

// Destroys every loaded window with its controls (owned windows with their
// owner).
void DestroyLoadedWindows();

}  // namespace pemrix::gui
