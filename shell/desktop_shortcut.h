#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pemrix::shell {

// Writes the desktop shortcut `name` to `target` through the shell
// automation object, replacing an earlier one. `name` is cut to its last
// component without extension when it holds folders, gets ".lnk" unless it
// holds it in any letter case, and is replaced by the shortcut's full path.
// An existing file there is deleted first, whatever happens later. An
// omitted `icon` is chosen from the target; a given one, even "", is written
// as it is. True when the shortcut file was saved; a failure to write one of
// the other properties is not checked. On false, GetLastError() gives why,
// as an HRESULT (a Windows error code comes as HRESULT_FROM_WIN32): that of
// the automation call that failed.
//
// When the desktop folder cannot be found, nothing is deleted or written,
// anywhere: `name` becomes "" (it names no file) and the result is false,
// with Windows' reason for the folder, or ERROR_PATH_NOT_FOUND where it gave
// none.
bool CreateShortcut(std::string& name, const std::string& target, const std::string& arguments = "",
                    const std::optional<std::string>& icon = std::nullopt, std::int32_t windowStyle = 0,
                    const std::string& description = "", const std::string& hotkey = "");

}  // namespace pemrix::shell
