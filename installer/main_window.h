#pragma once

#include <cstdint>

#include "gui/window_template.h"

namespace pemrix::installer {

// The borderless start-up window: the animated picture and the install
// button, dragged by a press anywhere but on the button.
extern const gui::WindowTemplate MainWindow;

void OnMainWindowCreated();
void OnMainWindowMoved();
// The system's close request to MainWindow: before the installation it
// closes the window; during it, it ends the program as the close button does.
bool OnMainWindowCloseRequested();
void OnPictureBoxMouseDown(std::int32_t x, std::int32_t y, std::int32_t keys);
// The clicked event of "图形按钮1": installs the product and ends the
// program.
void OnInstallButtonClicked();

// Ends the program: at once with 0 while the installation has met no
// problem; otherwise once the message box that tells of them is dismissed,
// with their exit code (1 or 2). Returns only when an end is already under
// way: called again from a handler that runs meanwhile, it does nothing.
void EndInstaller();

}  // namespace pemrix::installer
