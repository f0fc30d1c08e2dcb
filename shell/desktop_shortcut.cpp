#include "shell/desktop_shortcut.h"

#include <vector>

#include "win/ansi_text.h"
#include "win/com_automation.h"
#include "win/file_system.h"
#include "shell/shell_paths.h"

namespace pemrix::shell {

using win::AutomationValue;
using win::ObjectVariable;

bool CreateShortcut(std::string& name, const std::string& target, const std::string& arguments,
                    const std::optional<std::string>& icon, std::int32_t windowStyle,
                    const std::string& description, const std::string& hotkey) {
    if (win::FindText(name, "\\") != -1) name = GetFileNamePart(name);
    const std::string desktop = GetSpecialFolderPath();
    if (win::FindText(name, ".lnk", 1, true) == -1) {
        name = desktop + name + ".lnk";
    } else {
        name = desktop + name;
    }

    // Before any check, so that a failed call leaves no old shortcut behind.
    if (win::FileExists(name)) win::RemoveFile(name);

    const std::vector<std::string> pieces = win::SplitText(target, '\\');
    if (pieces.size() < 2) return false;
    std::string workingDirectory;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) workingDirectory += pieces[i] + '\\';

    // One variable holds the shell object, then the shortcut object.
    ObjectVariable object;
    if (!win::CreateObject(object, "WshShell", "wshom.ocx")) return false;
    object = win::CallMethod(object, "CreateShortcut", {AutomationValue(name)});
    if (object.IsEmpty()) return false;

    if (!win::SetProperty(object, "TargetPath", target)) return false;
    win::SetProperty(object, "WorkingDirectory", workingDirectory);
    std::string iconLocation;
    if (icon) {
        iconLocation = *icon;
    } else if (GetExtension(target).empty()) {
        iconLocation = "SHELL32.dll,4";
    } else {
        iconLocation = target + ",0";
    }
    win::SetProperty(object, "IconLocation", iconLocation);
    win::SetProperty(object, "WindowStyle", windowStyle);
    win::SetProperty(object, "Description", description);
    win::SetProperty(object, "Arguments", arguments);
    win::SetProperty(object, "Hotkey", hotkey);
    win::CallMethod(object, "Save");
    object.Release();
    return true;
}

}  // namespace pemrix::shell
