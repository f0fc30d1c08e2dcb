#include "shell/desktop_shortcut.h"

#include <vector>

#include "win/ansi_text.h"
#include "win/com_automation.h"
#include "win/file_system.h"
#include "shell/shell_paths.h"

namespace pemrix::shell {

using win::AutomationValue;
using win::ObjectVariable;

namespace {

// Writes the shortcut file `path`; S_OK, or why it was not written. Every
// object it makes is released before it returns.
HRESULT WriteShortcut(const std::string& path, const std::string& target, const std::string& arguments,
                      const std::optional<std::string>& icon, std::int32_t windowStyle,
                      const std::string& description, const std::string& hotkey) {
    const std::vector<std::string> pieces = win::SplitText(target, '\\');
    if (pieces.size() < 2) return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
    std::string workingDirectory;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) workingDirectory += pieces[i] + '\\';

    // One variable holds the shell object, then the shortcut object.
    ObjectVariable object;
    HRESULT outcome = S_OK;
    if (!win::CreateObject(object, "WshShell", "wshom.ocx", &outcome)) return FAILED(outcome) ? outcome : E_FAIL;
    object = win::CallMethod(object, "CreateShortcut", {AutomationValue(path)}, &outcome);
    if (object.IsEmpty()) return FAILED(outcome) ? outcome : E_NOINTERFACE;

    if (!win::SetProperty(object, "TargetPath", target, &outcome)) return outcome;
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
    // The file is written here alone: a save that fails is a shortcut that
    // was not made.
    win::CallMethod(object, "Save", {}, &outcome);
    return FAILED(outcome) ? outcome : S_OK;
}

}  // namespace

bool CreateShortcut(std::string& name, const std::string& target, const std::string& arguments,
                    const std::optional<std::string>& icon, std::int32_t windowStyle,
                    const std::string& description, const std::string& hotkey) {
    if (win::FindText(name, "\\") != -1) name = GetFileNamePart(name);
    const std::string desktop = GetSpecialFolderPath();
    if (desktop.empty()) {
        // Without a folder the name alone would be a file in the current
        // folder, the installer's own folder: nothing is deleted or written.
        const DWORD reason = GetLastError();
        name.clear();
        SetLastError(static_cast<DWORD>(HRESULT_FROM_WIN32(reason != ERROR_SUCCESS ? reason : ERROR_PATH_NOT_FOUND)));
        return false;
    }
    if (win::FindText(name, ".lnk", 1, true) == -1) {
        name = desktop + name + ".lnk";
    } else {
        name = desktop + name;
    }

    // Before any check, so that a failed call leaves no old shortcut behind.
    if (win::FileExists(name)) win::RemoveFile(name);

    const HRESULT written = WriteShortcut(name, target, arguments, icon, windowStyle, description, hotkey);
    if (SUCCEEDED(written)) return true;
    SetLastError(static_cast<DWORD>(written));
    return false;
}

}  // namespace pemrix::shell
