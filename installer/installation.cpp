#include "installer/installation.h"

#include "installer/main_window.h"
#include "platform/window_properties.h"

namespace pemrix::installer {

void OnInstallButtonClicked() {
    platform::MakeControlDisabled(MainWindow, "图形按钮1", true);
    // The rest of the installation sequence follows here.
}

}  // namespace pemrix::installer
