#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "win/owner.h"

namespace pemrix::installer {

// The folder made and filled: a fixed drive D: and no final "\".
inline constexpr char kInstallFolder[] = "D:\\Pemrix";
// A constant of its own, not built from the folder: the file that
// extraction writes for the package's entry "Pemrix.exe".
inline constexpr char kProgramPath[] = "D:\\Pemrix\\Pemrix.exe";
inline constexpr char kShortcutName[] = "Pemrix";

// The steps of the installation, in their order.
enum class InstallStep { LoadFromBytes, EnsureFolderExists, ExtractAll, CreateShortcut, StartProgram };

// A step that did not work: what it could not make and Windows' reason.
struct InstallProblem {
    InstallStep step;
    // The folder, the first file, the shortcut or the program; "" for the
    // shortcut when the desktop folder could not be found.
    std::string path;
    std::uint32_t error = 0;  // a Windows error code or an HRESULT
    // For a file: one of that name was there before, and stays as it was.
    bool file_was_there = false;
};

// Told as each step ends; the benchmark times the steps with it.
using InstallStepObserver = std::function<void(InstallStep finished)>;

// The installation's work, without windows: loads `package_bytes` into
// `package`, makes the install folder, extracts the package into it and
// writes the desktop shortcut to the product's program. When the folder
// cannot be made (or its name is a file's) or a file cannot be written, it
// stops there: no shortcut is written and one that was on the desktop stays
// as it was. A file that holds the name of a folder below the install
// folder, where files were to go, is told as that folder's problem. Gives
// the problems met, none when every step worked.
std::vector<InstallProblem> InstallProduct(FilePackage& package, std::span<const std::uint8_t> package_bytes,
                                           const InstallStepObserver& observer = {});

// Opens the installed program through the shell, with an empty working
// directory: it starts in the current folder, the folder of the installer's
// own program file. Gives the problem when it could not be opened. The
// started process goes to `process`, when given (empty when the shell
// started none).
std::optional<InstallProblem> StartProduct(win::ScopedHandle* process = nullptr);

// Waits until a window of the started product `process` is shown, in the
// foreground and active with the keyboard focus, and the product has then
// answered a message; or until it has ended, or until the tick count has
// reached `until`, whichever comes first. Processes no posted message
// meanwhile.
void WaitForProductWindow(const win::ScopedHandle& process, std::uint32_t until);

// Whether `problems` mean that the product was not installed: the folder or
// a file failed. Otherwise the files are in place and only the shortcut or
// the start of the product failed.
bool InstallationFailed(const std::vector<InstallProblem>& problems);

// The program's exit code after `problems`: 0 for none, 1 when the product
// was not installed, 2 when it was but something after the files failed.
int ExitCodeFor(const std::vector<InstallProblem>& problems);

// What the user is told of `problems` (ANSI code page): whether Pemrix was
// installed, then one line for each problem with what could not be made and
// Windows' reason in its own words. A file that was there and is held by
// another program adds a last line: a running Pemrix or Pemrix Update holds
// its files.
std::string ProblemReport(const std::vector<InstallProblem>& problems);

}  // namespace pemrix::installer
