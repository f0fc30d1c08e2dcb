/*
 * Checks the ANSI text helpers on code page 936 byte strings, where a two-byte character's second
 * byte can equal the backslash. Each test walks a table of cases under SCOPED_TRACE, so a failure
 * names its input.
 */
#include <gtest/gtest.h>

#include "win/ansi_text.h"

namespace pemrix::win {
namespace {

// Positions are one-based, and -1 means not found. In "D:\Pemrix\Pemrix.exe" the first "\" is at
// 3, a search from 4 finds 10, and a search from 11 finds none. An empty key never matches.
TEST(AnsiText, FindSkipsTheSecondByteOfTwoByteCharacters) {
    const struct Case {
        const char* text;
        const char* key;
        std::int32_t start;
        bool ignore_case;
        std::int32_t expected;
    } cases[] = {
        {"D:\\Pemrix\\Pemrix.exe", "\\", 1, false, 3},
        {"D:\\Pemrix\\Pemrix.exe", "\\", 4, false, 10},
        {"D:\\Pemrix\\Pemrix.exe", "\\", 11, false, -1},
        {"a\x95\\b\\c", "\\", 1, false, 5},  // 0x95 0x5C is one character
        {"Pemrix.LNK", ".lnk", 1, true, 7},
        {"Pemrix.LNK", ".lnk", 1, false, -1},
        {"", "\\", 1, false, -1},
        {"abc", "", 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        EXPECT_EQ(c.expected, FindText(c.text, c.key, c.start, c.ignore_case));
    }
    // In "a\b\x95\c" the backslash after the lead byte is skipped as part of its character, so the
    // last separator found is at 2.
    EXPECT_EQ(2, FindLastChar("a\\b\x95\\c", '\\'));
    EXPECT_EQ(-1, FindLastChar("abc", '\\'));
}

// A leading or doubled separator gives empty pieces, a trailing one gives no empty last piece, and
// empty text gives no pieces at all.
TEST(AnsiText, SplitAtSeparator) {
    using Pieces = std::vector<std::string>;
    const struct Case {
        const char* text;
        Pieces expected;
    } cases[] = {
        {"D:\\Pemrix\\Pemrix.exe", {"D:", "Pemrix", "Pemrix.exe"}},
        {"\\\\srv\\share\\x.exe", {"", "", "srv", "share", "x.exe"}},
        {"a\\\\b", {"a", "", "b"}},
        {"a\\", {"a"}},
        {"", {}},
        {"x\x95\\y\\z", {"x\x95\\y", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, SplitText(c.text, '\\'));
    }
}

TEST(AnsiText, AnsiToWide) {
    const struct Case {
        std::string text;
        UINT code_page;
        std::wstring expected;
    } cases[] = {
        {"", 936, L""},
        {"Pemrix", CP_ACP, L"Pemrix"},
        {"\xD6\xD0\xCE\xC4", 936, L"\x4E2D\x6587"},  // 中文
        {std::string("a\0b", 3), 936, std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, AnsiToWide(c.text, c.code_page).value_or(L"<failed>"));
    }

    // A conversion that fails gives nothing, not a half-made text.
    const MultiByteConverter failing = [](UINT, DWORD, LPCCH, int, LPWSTR, int) { return 0; };
    EXPECT_FALSE(AnsiToWide("x", 936, failing).has_value());
}

}  // namespace
}  // namespace pemrix::win
