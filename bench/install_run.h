#pragma once

namespace pemrix::bench {

// Does the installer's own installation work once, without its window and
// its wait, on the package in constant data: load, make "D:\Pemrix",
// extract, write the desktop shortcut. Prints the time of each step and the
// process's peak working set. Meant as the only work of its process.
void PrintInstallRun();

}  // namespace pemrix::bench
