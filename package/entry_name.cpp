#include "package/entry_name.h"

#include <windows.h>

#include <vector>

#include "win/ansi_text.h"
#include "win/declared_functions.h"

namespace pemrix {

namespace {
constexpr UINT kGbk = 936;
}

Bytes TextToEntryName(const char* text) {
    namespace declared = win::declared;
    if (!text) return {};
    const std::optional<std::wstring> wide = win::AnsiToWide(text, kGbk, declared::MultiByteToWideChar);
    if (!wide) return {};
    // The units and the zero unit that ends the name.
    Bytes name((wide->size() + 1) * 2);
    for (std::size_t i = 0; i < wide->size(); ++i) {
        const auto unit = static_cast<std::uint16_t>((*wide)[i]);
        name[2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
        name[2 * i + 1] = static_cast<std::uint8_t>(unit >> 8);
    }
    return name;
}

std::string EntryNameToText(const Bytes& name) {
    namespace declared = win::declared;
    // Whole units up to the first zero unit; a name without one is taken as
    // if a zero unit followed its last whole unit.
    std::vector<wchar_t> units;
    units.reserve(name.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(name[i] | (name[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    if (units.empty() && name.size() < 2) return {};
    units.push_back(L'\0');
    const int size = declared::WideCharToMultiByte(CP_ACP, 0, units.data(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    declared::WideCharToMultiByte(CP_ACP, 0, units.data(), -1, text.data(), size, nullptr, nullptr);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

}  // namespace pemrix
