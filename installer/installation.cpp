#include "installer/installation.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "shell/desktop_shortcut.h"
#include "shell/shell_paths.h"
#include "win/ansi_text.h"
#include "win/error_text.h"
#include "win/file_system.h"

namespace pemrix::installer {

namespace {

// Windows' error code for what the shell's open gives when it fails (1 to
// 32). Its codes below 12 are Windows' own.
std::uint32_t ShellOpenError(INT_PTR result) {
    switch (result) {
        case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
        case SE_ERR_ASSOCINCOMPLETE:
        case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
        case SE_ERR_DDETIMEOUT:
        case SE_ERR_DDEFAIL:
        case SE_ERR_DDEBUSY: return ERROR_DDE_FAIL;
        case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
        default: return static_cast<std::uint32_t>(result);
    }
}

// The code the thread's last error holds, never 0: a step that failed
// without saying why still failed.
std::uint32_t LastErrorOr(std::uint32_t fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

// Whether a file that was there could not be replaced for a reason that a
// program holding it gives (access denied, a sharing or lock violation), as
// a running Pemrix holds its program and libraries.
bool HeldByAnotherProgram(const InstallProblem& problem) {
    if (problem.step != InstallStep::ExtractAll || !problem.file_was_there) return false;
    return problem.error == ERROR_ACCESS_DENIED || problem.error == ERROR_SHARING_VIOLATION ||
           problem.error == ERROR_LOCK_VIOLATION;
}

// Whether `path` names a folder; when it does not, the thread's last error
// says why: ERROR_FILE_EXISTS where a file holds the name.
bool IsFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

// The first folder of `path` below the install folder whose name a file
// holds, where a file of the package was to go: no file can be written
// below it.
std::optional<std::string> FolderHeldByFile(const std::string& path) {
    const std::string below = std::string(kInstallFolder) + "\\";
    if (path.compare(0, below.size(), below) != 0) return std::nullopt;
    for (std::int32_t from = static_cast<std::int32_t>(below.size()) + 1;;) {
        const std::int32_t at = win::FindText(path, "\\", from);
        if (at < 0) return std::nullopt;
        const std::string level = path.substr(0, static_cast<std::size_t>(at - 1));
        if (win::FileExists(level)) return level;
        from = at + 1;
    }
}

std::string ProblemLine(const InstallProblem& problem) {
    const std::string reason = win::ErrorText(problem.error);
    switch (problem.step) {
        case InstallStep::EnsureFolderExists: return "The folder " + problem.path + " could not be made: " + reason;
        case InstallStep::ExtractAll: return "The file " + problem.path + " could not be written: " + reason;
        case InstallStep::CreateShortcut:
            if (problem.path.empty()) return "The desktop folder could not be found, so no shortcut was made: " + reason;
            return "The desktop shortcut " + problem.path + " could not be made: " + reason;
        case InstallStep::StartProgram: return problem.path + " could not be started: " + reason;
        case InstallStep::LoadFromBytes: break;
    }
    return "The installer's own files could not be read: " + reason;
}

}  // namespace

std::vector<InstallProblem> InstallProduct(FilePackage& package, std::span<const std::uint8_t> package_bytes,
                                           const InstallStepObserver& observer) {
    const auto finished = [&observer](InstallStep step) {
        if (observer) observer(step);
    };
    std::vector<InstallProblem> problems;

    package.LoadFromBytes(package_bytes);
    finished(InstallStep::LoadFromBytes);

    // A file that holds the folder's name counts as made for the folder
    // step; the files could not go into it.
    const bool folder_made = shell::EnsureFolderExists(kInstallFolder) && IsFolder(kInstallFolder);
    const std::uint32_t folder_error = LastErrorOr(ERROR_CANNOT_MAKE);
    finished(InstallStep::EnsureFolderExists);
    if (!folder_made) {
        problems.push_back({InstallStep::EnsureFolderExists, kInstallFolder, folder_error});
        return problems;
    }

    ExtractFailure failure;
    const bool extracted = package.ExtractAll(kInstallFolder, nullptr, nullptr, &failure);
    finished(InstallStep::ExtractAll);
    if (!extracted) {
        // Without a file that failed, the package itself held nothing to
        // extract: the program's own data is damaged.
        if (failure.index == 0) {
            problems.push_back({InstallStep::LoadFromBytes, "", ERROR_INVALID_DATA});
        } else if (std::optional<std::string> folder = FolderHeldByFile(failure.path)) {
            problems.push_back({InstallStep::EnsureFolderExists, *folder, ERROR_FILE_EXISTS});
        } else {
            // A failed write leaves no new file behind: a file there now was
            // there before.
            problems.push_back({InstallStep::ExtractAll, failure.path, failure.error,
                                win::FileExists(failure.path)});
        }
        return problems;
    }

    std::string name = kShortcutName;
    if (!shell::CreateShortcut(name, kProgramPath)) {
        problems.push_back({InstallStep::CreateShortcut, name, LastErrorOr(static_cast<std::uint32_t>(E_FAIL))});
    }
    finished(InstallStep::CreateShortcut);
    return problems;
}

std::optional<InstallProblem> StartProduct(win::ScopedHandle* process) {
    // ShellExecuteA's open, which also hands over the process it started.
    SHELLEXECUTEINFOA open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
    open.lpVerb = "open";
    open.lpFile = kProgramPath;
    open.lpDirectory = "";
    open.nShow = SW_SHOWNORMAL;
    const bool done = ShellExecuteExA(&open) != FALSE;
    win::ScopedHandle started(open.hProcess);
    const auto opened = reinterpret_cast<INT_PTR>(open.hInstApp);
    if (done && opened > 32) {
        if (process) *process = std::move(started);
        return std::nullopt;
    }
    // The shell's own code when it gave one, otherwise Windows' error.
    const std::uint32_t error = opened > 0 && opened <= 32 ? ShellOpenError(opened)
                                                           : LastErrorOr(static_cast<std::uint32_t>(E_FAIL));
    return InstallProblem{InstallStep::StartProgram, kProgramPath, error};
}

namespace {

// The foreground window when it is one of `process`, or null.
HWND InFront(DWORD process) {
    HWND front = GetForegroundWindow();
    DWORD owner = 0;
    if (front) GetWindowThreadProcessId(front, &owner);
    return owner == process ? front : nullptr;
}

// The window in the foreground when it is a shown window of `process` and
// its thread has made it active and given the keyboard focus, the last
// step of the activation.
HWND ActiveInFront(DWORD process) {
    HWND front = InFront(process);
    if (!front || !IsWindowVisible(front)) return nullptr;
    const DWORD thread = GetWindowThreadProcessId(front, nullptr);
    GUITHREADINFO state{};
    state.cbSize = sizeof state;
    if (!GetGUIThreadInfo(thread, &state) || state.hwndActive != front || !state.hwndFocus) return nullptr;
    return front;
}

struct ShownWindow {
    DWORD process = 0;
    HWND window = nullptr;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM l) {
    auto* shown = reinterpret_cast<ShownWindow*>(l);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != shown->process || !IsWindowVisible(window)) return TRUE;
    shown->window = window;
    return FALSE;
}

// A shown top-level window of `process`, or null.
HWND ShownWindowOf(DWORD process) {
    ShownWindow shown{process};
    EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&shown));
    return shown.window;
}

}  // namespace

void WaitForProductWindow(const win::ScopedHandle& process, std::uint32_t until) {
    if (!process) return;
    const DWORD id = GetProcessId(process.get());
    const auto left = [until] { return static_cast<std::int32_t>(until - GetTickCount()); };
    // The product's thread answers a message once it is back in its message
    // loop, or while it waits on another thread during its activation, when
    // its window is in front already.
    const auto answered = [&left](HWND window) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(std::max(left(), 0)),
                            &answer);
    };
    // A window is shown before it is activated. The wait ends once the
    // product's window is in front and active and the product has answered
    // there; or once a shown window of the product has answered and the
    // product is still not in front: its activation is over, or it has none
    // (the installer was clicked after it, or the window came up behind).
    while (left() > 0) {
        if (HWND front = ActiveInFront(id)) {
            answered(front);
            return;
        }
        if (HWND shown = InFront(id) ? nullptr : ShownWindowOf(id)) {
            answered(shown);
            if (!InFront(id)) return;
            continue;
        }
        if (WaitForSingleObject(process.get(), 10) != WAIT_TIMEOUT) return;
    }
}

bool InstallationFailed(const std::vector<InstallProblem>& problems) {
    for (const InstallProblem& problem : problems) {
        if (problem.step == InstallStep::LoadFromBytes || problem.step == InstallStep::EnsureFolderExists ||
            problem.step == InstallStep::ExtractAll) {
            return true;
        }
    }
    return false;
}

int ExitCodeFor(const std::vector<InstallProblem>& problems) {
    if (problems.empty()) return 0;
    return InstallationFailed(problems) ? 1 : 2;
}

std::string ProblemReport(const std::vector<InstallProblem>& problems) {
    if (problems.empty()) return {};
    std::string report = InstallationFailed(problems)
                             ? std::string("Pemrix could not be installed in ") + kInstallFolder + "."
                             : std::string("Pemrix was installed in ") + kInstallFolder +
                                   ", but not everything worked.";
    report += "\r\n";
    bool held = false;
    for (const InstallProblem& problem : problems) {
        report += "\r\n" + ProblemLine(problem);
        held = held || HeldByAnotherProgram(problem);
    }
    if (held) report += "\r\nIf Pemrix or Pemrix Update is running, close it and start the installer again.";
    return report;
}

}  // namespace pemrix::installer
