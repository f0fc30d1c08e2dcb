#include "shell/desktop_shortcut.h"

#include <vector>

#include "platform/ansi_text.h"
#include "platform/com_automation.h"
#include "platform/file_system.h"
#include "shell/shell_paths.h"

namespace pemrix::shell {

using platform::AutomationValue;
using platform::ObjectVariable;

bool CreateShortcut(std::string& name, const std::string& target, const std::string& arguments,
                    const std::optional<std::string>& icon, std::int32_t windowStyle,
                    const std::string& description, const std::string& hotkey) {
    if (platform::FindText(name, "\\") != -1) name = GetFileNamePart(name);
    const std::string desktop = GetSpecialFolderPath();
    if (platform::FindText(name, ".lnk", 1, true) == -1) {
        name = desktop + name + ".lnk";
    } else {
        name = desktop + name;
    }

    // Before any check, so that a failed call leaves no old shortcut behind.
    if (platform::FileExists(name)) platform::RemoveFile(name);

    const std::vector<std::string> pieces = platform::SplitText(target, '\\');
    if (pieces.size() < 2) return false;
    std::string workingDirectory;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) workingDirectory += pieces[i] + '\\';

    // One variable holds the shell object, then the shortcut object.
    ObjectVariable object;
    if (!platform::CreateObject(object, "WshShell", "wshom.ocx")) return false;
    object = platform::CallMethod(object, "CreateShortcut", {AutomationValue(name)});
    if (object.IsEmpty()) return false;

    if (!platform::SetProperty(object, "TargetPath", target)) return false;
    platform::SetProperty(object, "WorkingDirectory", workingDirectory);
    std::string iconLocation;
    if (icon) {
        iconLocation = *icon;
    } else if (GetExtension(target).empty()) {
        iconLocation = "SHELL32.dll,4";
    } else {
        iconLocation = target + ",0";
    }
    platform::SetProperty(object, "IconLocation", iconLocation);
    platform::SetProperty(object, "WindowStyle", windowStyle);
    platform::SetProperty(object, "Description", description);
    platform::SetProperty(object, "Arguments", arguments);
    platform::SetProperty(object, "Hotkey", hotkey);
    platform::CallMethod(object, "Save");
    object.Release();
    return true;
}

}  // namespace pemrix::shell
