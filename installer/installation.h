#pragma once

namespace pemrix::installer {

// The clicked event of "图形按钮1": installs the product and ends the
// program.
void OnInstallButtonClicked();

}  // namespace pemrix::installer
