/*
 * Searches and splits ANSI text one character at a time, stepping two bytes whenever a byte is
 * 0x80 or above, so matches and separators are only seen at character starts. It also converts
 * such text to UTF-16 with two calls to a converter: one to size the result, one to fill it.
 */
#include "win/ansi_text.h"

#include <limits>

namespace pemrix::win {

namespace {

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAt(std::string_view text, std::size_t at, std::string_view key, bool ignore_case) {
    // Callers keep `at` below the size, so the subtraction cannot wrap. A key longer than the rest
    // of the text cannot match.
    if (key.size() > text.size() - at) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char a = text[at + i];
        char b = key[i];
        if (ignore_case) {
            a = FoldAscii(a);
            b = FoldAscii(b);
        }
        if (a != b) return false;
    }
    return true;
}

}  // namespace

std::int32_t FindText(std::string_view text, std::string_view key, std::int32_t start, bool ignore_case) {
    if (key.empty() || start < 1) return -1;
    std::size_t at = 0;
    // Walk from the first character so that the start lands on a character
    // boundary the way a search from the beginning would see it.
    while (at < text.size()) {
        // Positions before `start` are walked but not tested. With "abab", key "ab" and start 2,
        // index 0 is skipped, index 1 fails and index 2 matches, giving 3.
        if (at + 1 >= static_cast<std::size_t>(start) && MatchesAt(text, at, key, ignore_case)) {
            return static_cast<std::int32_t>(at + 1);
        }
        // A lead byte carries its trail byte with it. In "a\x81bc" the key "b" is never found,
        // because its byte at index 2 is the second half of a two-byte character.
        at += IsLeadByte(text[at]) ? 2 : 1;
    }
    return -1;
}

std::int32_t FindLastChar(std::string_view text, char ch) {
    std::int32_t found = -1;
    std::size_t at = 0;
    while (at < text.size()) {
        // Later hits overwrite earlier ones. A byte equal to `ch` that is the second half of a
        // two-byte character is passed over.
        if (text[at] == ch) found = static_cast<std::int32_t>(at + 1);
        at += IsLeadByte(text[at]) ? 2 : 1;
    }
    return found;
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t piece_start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == separator) {
            pieces.emplace_back(text.substr(piece_start, at - piece_start));
            piece_start = at + 1;
            ++at;
        } else {
            at += IsLeadByte(text[at]) ? 2 : 1;
        }
    }
    // The piece after the last separator is added only when it is non-empty.
    if (piece_start < text.size()) pieces.emplace_back(text.substr(piece_start));
    return pieces;
}

std::optional<std::wstring> AnsiToWide(std::string_view text, UINT code_page, MultiByteConverter convert) {
    if (text.empty()) return std::wstring();
    // MultiByteToWideChar takes an int length, so longer text is refused before the cast.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    if (!convert) {
        convert = [](UINT page, DWORD flags, LPCCH in, int in_length, LPWSTR out, int out_capacity) {
            return ::MultiByteToWideChar(page, flags, in, in_length, out, out_capacity);
        };
    }
    const int length = static_cast<int>(text.size());
    // The first call has no buffer and asks for the number of UTF-16 units. A result of zero or
    // less means the text cannot be converted.
    const int units = convert(code_page, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    // The second call fills the buffer and must write exactly the counted units.
    if (convert(code_page, 0, text.data(), length, wide.data(), units) != units) return std::nullopt;
    return wide;
}

}  // namespace pemrix::win
