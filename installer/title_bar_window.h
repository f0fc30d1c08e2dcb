#pragma once

#include "gui/window_template.h"

namespace pemrix::installer {

// The skinned strip over MainWindow's top rows: version label and close
// button.
extern const gui::WindowTemplate TitleBarWindow;

void OnTitleBarCreated();
void OnCloseButtonClicked();

}  // namespace pemrix::installer
