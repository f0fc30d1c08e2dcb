#include "win/system_library.h"

#include <string>

namespace pemrix::win {

namespace {

template <typename Fn>
Fn* KernelFunction(const char* name) {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? AddressAs<Fn>(GetProcAddress(kernel32, name)) : nullptr;
}

}  // namespace

void RestrictLibrarySearchToSystemFolder() {
    // Bound by name: Windows 7 has it only with KB2533623.
    if (auto* set_default = KernelFunction<decltype(SetDefaultDllDirectories)>("SetDefaultDllDirectories")) {
        if (set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    }
    if (auto* set_directory = KernelFunction<decltype(SetDllDirectoryA)>("SetDllDirectoryA")) set_directory("");
}

HMODULE LoadSystemLibrary(const char* name) {
    if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    // No search flags on this system: the full path, its dependencies looked
    // for beside it first. The names are ASCII.
    const std::wstring path = SystemFilePath(std::wstring(name, name + std::char_traits<char>::length(name)));
    if (path.empty()) return nullptr;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::wstring SystemFilePath(const std::wstring& file) {
    if (file.find_first_of(L"\\/:") != std::wstring::npos) return file;
    const UINT needed = GetSystemDirectoryW(nullptr, 0);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), needed);
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    if (folder.back() != L'\\') folder += L'\\';
    return folder + file;
}

}  // namespace pemrix::win
