/*
 * Gets the system's words for the code from FormatMessageA, trims trailing line breaks and blanks,
 * then appends the code.
 */
#include "win/error_text.h"

#include <windows.h>

#include <cstdio>

namespace pemrix::win {

std::string ErrorText(std::uint32_t error) {
    const HRESULT as_result = static_cast<HRESULT>(error);
    // A failed HRESULT with the Win32 facility, such as 0x80070005, is cut to its low code, 5, so
    // it reads like the plain Windows error.
    if (FAILED(as_result) && HRESULT_FACILITY(as_result) == FACILITY_WIN32) error = HRESULT_CODE(as_result);

    char* words = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, error,
        0, reinterpret_cast<char*>(&words), 0, nullptr);
    std::string text = length > 0 && words ? std::string(words, length) : std::string();
    if (words) LocalFree(words);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();

    char code[32];
    // Codes above 0xFFFF are printed as eight hex digits, smaller ones in decimal.
    std::snprintf(code, sizeof code, error > 0xFFFF ? "error 0x%08lX" : "error %lu", static_cast<unsigned long>(error));
    return text.empty() ? code : text + " (" + code + ")";
}

}  // namespace pemrix::win
