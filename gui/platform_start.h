#pragma once

#include <span>

#include "gui/window_template.h"

namespace pemrix::gui {

// Starts the GUI platform on the calling thread, which becomes the GUI
// thread: a single-threaded COM apartment, the folder of the program file as
// the current folder, GDI+, and the window templates with their pictures,
// decoded now (an animated picture is decoded by its player).
void StartPlatform(std::span<const WindowTemplate* const> templates = {});

// Undoes StartPlatform: releases the pictures, stops GDI+ and closes COM
// when it was opened. Loaded windows must be gone.
void ShutDownPlatform();

}  // namespace pemrix::gui
