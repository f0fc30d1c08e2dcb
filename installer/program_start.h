#pragma once

#include <cstdint>

namespace pemrix::installer {

// Starts the platform, loads MainWindow, runs the message loop while a
// loaded window exists, and gives 0.
std::int32_t ProgramStart();

}  // namespace pemrix::installer
