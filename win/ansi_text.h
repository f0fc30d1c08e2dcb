#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemrix::win {

// Searches in ANSI text go character by character: a byte of 0x80 or above
// begins a two-byte character, and the byte after it never starts a match.

// The 1-based position of the first `key` at or after the 1-based `start`,
// or -1. With `ignore_case`, ASCII letters match in either case.
std::int32_t FindText(std::string_view text, std::string_view key, std::int32_t start = 1,
                      bool ignore_case = false);

// The 1-based position of the last `ch` in `text`, or -1.
std::int32_t FindLastChar(std::string_view text, char ch);

// The pieces between the separators, in order. Separators in a row or at the
// start give empty pieces; one at the very end gives none after it; an empty
// text gives no piece.
std::vector<std::string> SplitText(std::string_view text, char separator);

// Windows' MultiByteToWideChar, or a binding of it.
using MultiByteConverter = int (*)(UINT code_page, DWORD flags, LPCCH text, int text_length, LPWSTR out,
                                   int out_capacity);

// `text`, in the code page `code_page`, as UTF-16 through `convert` (null:
// Windows' own). "" gives ""; nothing when the conversion fails.
std::optional<std::wstring> AnsiToWide(std::string_view text, UINT code_page = CP_ACP,
                                       MultiByteConverter convert = nullptr);

}  // namespace pemrix::win
