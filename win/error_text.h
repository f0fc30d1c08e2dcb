#pragma once

#include <cstdint>
#include <string>

namespace pemrix::win {

// What Windows says of `error` in the system's own words and language
// (ANSI code page), followed by the code, as "Access is denied. (error 5)".
// `error` is a Windows error code or an HRESULT; an HRESULT that carries a
// Windows error code is told as that code. A code that Windows has no words
// for gives "error 0x80004005" alone.
std::string ErrorText(std::uint32_t error);

}  // namespace pemrix::win
