#include "installer/installation.h"

#include <string>

#include "shell/desktop_shortcut.h"
#include "shell/shell_paths.h"

namespace pemrix::installer {

void InstallProduct(FilePackage& package, std::span<const std::uint8_t> package_bytes,
                    const InstallStepObserver& observer) {
    const auto finished = [&observer](InstallStep step) {
        if (observer) observer(step);
    };

    package.LoadFromBytes(package_bytes);
    finished(InstallStep::LoadFromBytes);
    shell::EnsureFolderExists(kInstallFolder);
    finished(InstallStep::EnsureFolderExists);
    package.ExtractAll(kInstallFolder);
    finished(InstallStep::ExtractAll);

    std::string name = kShortcutName;
    shell::CreateShortcut(name, kProgramPath);
    finished(InstallStep::CreateShortcut);
}

}  // namespace pemrix::installer
