#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "package/file_package.h"

namespace pemrix::installer {

// The folder made and filled: a fixed drive D: and no final "\".
inline constexpr char kInstallFolder[] = "D:\\Pemrix";
// A constant of its own, not built from the folder: the file that
// extraction writes for the package's entry "Pemrix.exe".
inline constexpr char kProgramPath[] = "D:\\Pemrix\\Pemrix.exe";
inline constexpr char kShortcutName[] = "Pemrix";

// The steps of the installation's work, in their order.
enum class InstallStep { LoadFromBytes, EnsureFolderExists, ExtractAll, CreateShortcut };

// Told as each step ends; the benchmark times the steps with it.
using InstallStepObserver = std::function<void(InstallStep finished)>;

// The installation's work, without windows: loads `package_bytes` into
// `package`, makes the install folder, extracts the package into it and
// writes the desktop shortcut to the product's program. No step looks at the
// result of another: each runs whatever the steps before it achieved.
void InstallProduct(FilePackage& package, std::span<const std::uint8_t> package_bytes,
                    const InstallStepObserver& observer = {});

}  // namespace pemrix::installer
