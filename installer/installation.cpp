#include "installer/installation.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "installer/main_window.h"
#include "package/file_package.h"
#include "gui/program_end.h"
#include "gui/timed_wait.h"
#include "gui/window_properties.h"
#include "product/carried_package.h"
#include "shell/desktop_shortcut.h"
#include "shell/shell_paths.h"

namespace pemrix::installer {

namespace {

const char kInstallFolder[] = "D:\\Pemrix";
// A constant of its own, not built from the folder: the file that
// extraction writes for the package's entry "Pemrix.exe".
const char kProgramPath[] = "D:\\Pemrix\\Pemrix.exe";
const char kShortcutName[] = "Pemrix";

}  // namespace

// No step looks at the result of another: each runs whatever the steps
// before it achieved, and the program ends with 0.
void OnInstallButtonClicked() {
    // Never destroyed: the end of the program comes first.
    FilePackage package;

    // Before anything processes messages, so no second run can start.
    gui::MakeControlDisabled(MainWindow, "图形按钮1", true);

    package.LoadFromBytes(CarriedPackage());
    shell::EnsureFolderExists(kInstallFolder);
    package.ExtractAll(kInstallFolder);

    std::string name = kShortcutName;
    shell::CreateShortcut(name, kProgramPath);

    // An empty working directory: the product starts in the current folder,
    // the folder of the installer's own program file.
    ShellExecuteA(nullptr, "open", kProgramPath, nullptr, "", SW_SHOWNORMAL);

    gui::WaitProcessingMessages(2000);
    gui::EndProgram(0);
}

}  // namespace pemrix::installer
