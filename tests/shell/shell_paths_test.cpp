/*
 * Tests GetSpecialFolderPath, GetExtension, GetFileNamePart and EnsureFolderExists, partly against
 * the real Windows folders and partly with recorder functions bound in place of the declared
 * Windows functions through RecordedBinding. Each recorder appends one line to the shared g_calls
 * describing what it was passed, then writes kRecordedFolder into the caller's buffer. A test can
 * therefore check both which Windows call a code leads to and how the result is finished off. The
 * tests that write to drive D use a fixture that skips when the drive is absent and clears its
 * folders first. FolderSetAside moves a real folder away so that a lookup fails.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "win/declared_functions.h"
#include "shell/shell_paths.h"
#include "tests/support/recorded_binding.h"
#include "tests/support/test_desktop.h"
#include "tests/support/win_files.h"

namespace pemrix::shell {
namespace {

using win::DeclaredFunction;

// The calls that reached the recorders, each written as a line.
std::vector<std::string> g_calls;

// A buffer as it reached Windows: the blank buffer of 260 spaces and its
// NUL, or what it held.
std::string Buffer(const char* buffer) {
    // A null buffer is recorded as the word null, so the expected lines can tell it apart from an
    // empty string.
    if (!buffer) return "null";
    // The scan stops after 1024 bytes, so a buffer that Windows left without a NUL is read no
    // further than that.
    const std::size_t length = strnlen(buffer, 1024);
    // A buffer still holding exactly 260 spaces is shown as "260 spaces" rather than quoted, which
    // keeps the expected lines in EachCodeMakesItsWindowsCall short.
    if (length == 260 && std::string(buffer, length) == std::string(260, ' ')) return "260 spaces";
    std::string shown = "\"";
    shown.append(buffer, length);
    shown += '"';
    return shown;
}

// Every recorder writes this text into its buffer, so the tests expect it back with one "\"
// appended.
constexpr char kRecordedFolder[] = "C:\\Recorded";

// The buffer is recorded before strcpy overwrites it, so the line shows what the caller handed in
// and not what the recorder gave back.
BOOL WINAPI RecordSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create) {
    g_calls.push_back(std::string("SHGetSpecialFolderPathA(") + (owner ? "window" : "null") + ", " + Buffer(path) +
                      ", " + std::to_string(csidl) + ", " + (create ? "TRUE" : "FALSE") + ")");
    std::strcpy(path, kRecordedFolder);
    return TRUE;
}
// Returns 11, the length of kRecordedFolder without its NUL, which is how GetWindowsDirectoryA
// reports success.
UINT WINAPI RecordWindowsDirectory(LPSTR buffer, UINT size) {
    g_calls.push_back("GetWindowsDirectoryA(" + Buffer(buffer) + ", " + std::to_string(size) + ")");
    std::strcpy(buffer, kRecordedFolder);
    return static_cast<UINT>(std::strlen(kRecordedFolder));
}
UINT WINAPI RecordSystemDirectory(LPSTR buffer, UINT size) {
    g_calls.push_back("GetSystemDirectoryA(" + Buffer(buffer) + ", " + std::to_string(size) + ")");
    std::strcpy(buffer, kRecordedFolder);
    return static_cast<UINT>(std::strlen(kRecordedFolder));
}
// GetTempPathA takes the size before the buffer, so the recorded line keeps that order.
DWORD WINAPI RecordTempPath(DWORD size, LPSTR buffer) {
    g_calls.push_back("GetTempPathA(" + std::to_string(size) + ", " + Buffer(buffer) + ")");
    std::strcpy(buffer, kRecordedFolder);
    return static_cast<DWORD>(std::strlen(kRecordedFolder));
}

// What the recorder of MakeSureDirectoryPathExists gives back; with
// `g_forward_make_sure`, the call goes on to Windows instead.
BOOL g_make_sure_gives = TRUE;
// Set only by EmptyPathAsksForTheRoot to the binding that was in place before, so the recorder can
// pass the call on to Windows.
BOOL(WINAPI* g_forward_make_sure)(PCSTR) = nullptr;

// Only the path is recorded, so EnsureFolderExists tests compare the exact text it passed.
BOOL WINAPI RecordMakeSureDirectoryPathExists(PCSTR path) {
    g_calls.push_back(path ? std::string(path) : "null");
    return g_forward_make_sure ? g_forward_make_sure(path) : g_make_sure_gives;
}

// "C:\a\" passes. "C:\a\\" fails because of the doubled "\". A lone "\" fails because it is
// shorter than two bytes.
bool EndsInOneBackslash(const std::string& path) {
    return path.size() >= 2 && path.back() == '\\' && path[path.size() - 2] != '\\';
}

// The folder as another shell function reports it, with one "\" appended.
std::string FolderFromShell(int csidl) {
    char buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return "<none>";
    return std::string(buffer) + "\\";
}

// The Windows and system folders come without a trailing "\" (asserted for the Windows folder
// below), so one is appended here.
std::string WindowsFolder() {
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return std::string(buffer) + "\\";
}

std::string SystemFolder() {
    char buffer[MAX_PATH] = {};
    GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer) + "\\";
}

// GetTempPathA already ends its path in "\" (asserted below), so nothing is appended.
std::string TempFolder() {
    char buffer[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buffer);
    return buffer;
}

// The expected folders come from Windows calls that do not go through GetSpecialFolderPath, so
// each code 1 to 12 is checked against an independent source.
TEST(GetSpecialFolderPath, EachCodeNamesItsFolder) {
    const struct Case {
        std::int32_t code;
        std::string expected;
    } cases[] = {
        {1, FolderFromShell(CSIDL_PERSONAL)},
        {2, FolderFromShell(CSIDL_FAVORITES)},
        {3, FolderFromShell(CSIDL_DESKTOPDIRECTORY)},
        {4, FolderFromShell(CSIDL_FONTS)},
        {5, FolderFromShell(CSIDL_STARTMENU)},
        {6, FolderFromShell(CSIDL_PROGRAMS)},
        {7, FolderFromShell(CSIDL_STARTUP)},
        {8, FolderFromShell(CSIDL_APPDATA)},
        {9, WindowsFolder()},
        {10, SystemFolder()},
        {11, TempFolder()},
        {12, FolderFromShell(CSIDL_INTERNET_CACHE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const std::string path = GetSpecialFolderPath(c.code);
        EXPECT_EQ(c.expected, path);
        EXPECT_TRUE(EndsInOneBackslash(path)) << path;
    }
}

// Code 3, the omitted argument and code 0 must all give the same desktop folder.
TEST(GetSpecialFolderPath, OmittedAndZeroMeanTheDesktop) {
    const std::string desktop = GetSpecialFolderPath(3);
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop, GetSpecialFolderPath());
    EXPECT_EQ(desktop, GetSpecialFolderPath(0));
    EXPECT_EQ('\\', desktop.back()) << desktop;
}

// The raw Windows results are asserted first, so a failure here points at the platform rather than
// at GetSpecialFolderPath.
TEST(GetSpecialFolderPath, WindowsAndTempFoldersEndInExactlyOneBackslash) {
    char windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    ASSERT_NE('\\', windows[strlen(windows) - 1]) << "the Windows folder came with a \"\\\": " << windows;
    EXPECT_EQ(std::string(windows) + "\\", GetSpecialFolderPath(9));

    const std::string temp = TempFolder();
    ASSERT_EQ('\\', temp.back()) << "GetTempPathA gave no trailing \"\\\": " << temp;
    EXPECT_EQ(temp, GetSpecialFolderPath(11));
    EXPECT_TRUE(EndsInOneBackslash(GetSpecialFolderPath(11))) << GetSpecialFolderPath(11);
}

// Sets an environment variable of this process for the life of the guard.
class ScopedVariable {
public:
    // A value of up to 32767 characters is saved. A length of 0 (unset or empty), or a length that
    // did not fit, leaves old_ empty, so the destructor removes the variable.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        char old[32768];
        const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
        if (length > 0 && length < sizeof old) old_ = std::string(old, length);
        SetEnvironmentVariableA(name, value.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    // Passing null deletes the variable, so a variable that was unset before the guard is unset
    // again afterwards.
    ~ScopedVariable() { SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// With 258 bytes, the path plus "\" is 259 bytes, and with its NUL it is 260, which fits MAX_PATH.
// With 259 bytes it needs 261, which does not fit.
TEST(GetSpecialFolderPath, TempFolderThatDoesNotFitGivesEmpty) {
    // GetTempPathA takes TMP and appends "\"; the buffer holds 259 bytes
    // and the NUL. For a longer path Windows reports the size it needs and
    // Wine reports 0: either way nothing of the buffer may come back.
    const struct Case {
        std::size_t folder_length;  // without the "\"
        bool fits;
    } cases[] = {{258, true}, {259, false}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("TMP of " + std::to_string(c.folder_length) + " bytes");
        // The "C:\" prefix is 3 bytes, so folder.size() equals folder_length.
        const std::string folder = "C:\\" + std::string(c.folder_length - 3, 'a');
        const ScopedVariable tmp("TMP", folder);
        char probe[MAX_PATH];
        // The platform's own return value only goes into the trace, so a mismatch shows what
        // GetTempPathA reported.
        SCOPED_TRACE("GetTempPathA gives " + std::to_string(GetTempPathA(MAX_PATH, probe)));
        EXPECT_EQ(c.fits ? folder + "\\" : "", GetSpecialFolderPath(11));
    }
}

// 13 is the first code past the table, and -1 and 14 sit just around it. INT_MIN and INT_MAX test
// the extremes.
TEST(GetSpecialFolderPath, CodesOutsideTheTableGiveEmpty) {
    for (const std::int32_t code : {13, -1, 14, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ("", GetSpecialFolderPath(code));
    }
}

// The four bindings stay in place for the whole test and are undone in reverse order when it ends.
TEST(GetSpecialFolderPath, EachCodeMakesItsWindowsCall) {
    const test::RecordedBinding special(DeclaredFunction::SHGetSpecialFolderPathA, RecordSpecialFolderPath);
    const test::RecordedBinding windows(DeclaredFunction::GetWindowsDirectoryA, RecordWindowsDirectory);
    const test::RecordedBinding system(DeclaredFunction::GetSystemDirectoryA, RecordSystemDirectory);
    const test::RecordedBinding temp(DeclaredFunction::GetTempPathA, RecordTempPath);
    const auto special_folder = [](int csidl) {
        // Each shell lookup is expected with a null owner, the 260-space buffer and create set to
        // FALSE.
        return "SHGetSpecialFolderPathA(null, 260 spaces, " + std::to_string(csidl) + ", FALSE)";
    };
    // The numbers are the CSIDL values behind EachCodeNamesItsFolder. 16 is the desktop directory
    // for both 0 and 3, 5 personal, 6 favorites, 20 fonts, 11 start menu, 2 programs, 7 startup,
    // 26 application data and 32 the internet cache.
    const struct Case {
        std::int32_t code;
        std::string call;  // "" for none
    } cases[] = {
        {0, special_folder(16)},
        {1, special_folder(5)},
        {2, special_folder(6)},
        {3, special_folder(16)},
        {4, special_folder(20)},
        {5, special_folder(11)},
        {6, special_folder(2)},
        {7, special_folder(7)},
        {8, special_folder(26)},
        {9, "GetWindowsDirectoryA(260 spaces, 260)"},
        {10, "GetSystemDirectoryA(260 spaces, 260)"},
        {11, "GetTempPathA(260, 260 spaces)"},
        {12, special_folder(32)},
        {13, ""},
        {-1, ""},
        {INT_MIN, ""},
        {INT_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        g_calls.clear();
        const std::string path = GetSpecialFolderPath(c.code);
        // A code in the table makes exactly one call, and a code outside it makes none.
        EXPECT_EQ(c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}, g_calls);
        // Codes outside the table give "" even though the recorders would have supplied a folder.
        EXPECT_EQ(c.call.empty() ? "" : std::string(kRecordedFolder) + "\\", path);
    }
}

// A lookup that fails, without saying why.
BOOL WINAPI FailWithoutAReason(HWND, LPSTR, int, BOOL) { return FALSE; }

// A folder that cannot be found leaves Windows' reason, and no stale one
// where Windows gave none.
TEST(GetSpecialFolderPath, AFolderNotFoundLeavesWindowsReason) {
    {
        SCOPED_TRACE("the favourites folder moved away");
        const std::string favourites = GetSpecialFolderPath(2);
        ASSERT_FALSE(favourites.empty());
        // substr drops the single trailing "\" to name the folder itself.
        const test::FolderSetAside aside(favourites.substr(0, favourites.size() - 1));
        ASSERT_TRUE(aside.moved()) << "error " << GetLastError();
        // A marker value is set beforehand, so a stale error code would still show after the call.
        SetLastError(0xDEADBEEF);
        EXPECT_EQ("", GetSpecialFolderPath(2));
        EXPECT_NE(0u, GetLastError());
        EXPECT_NE(0xDEADBEEFu, GetLastError());
    }
    {
        SCOPED_TRACE("a lookup that gives no reason");
        const test::RecordedBinding special(DeclaredFunction::SHGetSpecialFolderPathA, FailWithoutAReason);
        // The recorder sets no error, so the expected 0 means GetSpecialFolderPath cleared the
        // marker itself.
        SetLastError(0xDEADBEEF);
        EXPECT_EQ("", GetSpecialFolderPath());
        EXPECT_EQ(0u, GetLastError());
    }
}

TEST(GetSpecialFolderPath, NeverCreatesAMissingFolder) {
    const std::string favourites = GetSpecialFolderPath(2);
    ASSERT_FALSE(favourites.empty());
    const std::string folder = favourites.substr(0, favourites.size() - 1);
    const test::FolderSetAside aside(folder);
    ASSERT_TRUE(aside.moved()) << "cannot move " << folder << " aside, error " << GetLastError();

    // The lookup passes create as FALSE (see the expected calls above), so the folder that was
    // moved aside must stay missing.
    GetSpecialFolderPath(2);
    EXPECT_FALSE(test::IsFolder(folder)) << folder << " was created";
}

// Only a dot in the last component counts. A dot in a folder name, or a path ending in "\", gives
// "".
TEST(GetExtension, IsTheLastComponentsExtensionWithItsDot) {
    const struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"D:\\Pemrix\\Pemrix.exe", ".exe"},
        {"D:\\Pemrix\\archive.tar.gz", ".gz"},
        {"D:\\Pemrix\\Pemrix", ""},
        {"D:\\Pe.mrix\\Pemrix", ""},
        {"Pemrix.exe", ".exe"},
        {"D:\\Pemrix\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, GetExtension(c.path));
    }
}

// Without keep_extension, only the last extension is cut, so archive.tar.gz gives archive.tar.
TEST(GetFileNamePart, IsTheLastComponentWithOrWithoutExtension) {
    const struct Case {
        const char* path;
        bool keep_extension;
        const char* expected;
    } cases[] = {
        {"D:\\Pemrix\\Pemrix.exe", false, "Pemrix"},
        {"D:\\Pemrix\\Pemrix.exe", true, "Pemrix.exe"},
        {"Pemrix.exe", false, "Pemrix"},
        {"Pemrix.exe", true, "Pemrix.exe"},
        {"D:\\Pemrix\\", false, ""},
        {"D:\\Pemrix\\", true, ""},
        {"D:\\Pemrix\\Pemrix", false, "Pemrix"},
        {"D:\\Pemrix\\Pemrix", true, "Pemrix"},
        {"D:\\Pemrix\\archive.tar.gz", false, "archive.tar"},
        {"", false, ""},
        {"", true, ""},
        // 0x95 0x5C is one character of code page 936: the last component
        // begins at it, not after its second byte.
        {"D:\\Pemrix\\\x95\\x.exe", false, "\x95\\x"},
        // The last byte is 0x5C, so the component counts as ending in "\".
        {"D:\\Pemrix\\\x95\\", false, ""},
        {"D:\\Pemrix\\\x95\\", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.keep_extension ? " keeping the extension" : ""));
        EXPECT_EQ(c.expected, GetFileNamePart(c.path, c.keep_extension));
    }
    // The omitted argument behaves as false.
    EXPECT_EQ("Pemrix", GetFileNamePart("D:\\Pemrix\\Pemrix.exe")) << "omitted keepExtension";
}

class EnsureFolderExistsOnDriveD : public ::testing::Test {
protected:
    void SetUp() override {
        // Leftovers from an earlier run are removed first, so each test starts with none of these
        // folders.
        if (!test::DriveDExists()) GTEST_SKIP() << "no drive D: in this run";
        for (const char* folder : {"D:\\Pemrix", "D:\\Nested", "D:\\Kept", "D:\\\x95\\"}) test::RemoveTree(folder);
    }
};

TEST_F(EnsureFolderExistsOnDriveD, CreatesTheFolderWithOrWithoutTrailingBackslash) {
    // Both spellings are tried, and a second call on the folder that now exists must still
    // succeed.
    for (const char* path : {"D:\\Pemrix", "D:\\Pemrix\\"}) {
        SCOPED_TRACE(path);
        test::RemoveTree("D:\\Pemrix");
        EXPECT_TRUE(EnsureFolderExists(path));
        EXPECT_TRUE(test::IsFolder("D:\\Pemrix"));
        EXPECT_TRUE(EnsureFolderExists(path)) << "when it exists already";
        EXPECT_TRUE(test::IsFolder("D:\\Pemrix"));
    }
}

TEST_F(EnsureFolderExistsOnDriveD, CreatesEveryMissingLevel) {
    ASSERT_TRUE(EnsureFolderExists("D:\\Nested\\a\\b\\c"));
    // ListTree gives each subfolder relative to the root, with a trailing "\", from outer to
    // inner.
    EXPECT_EQ((std::vector<std::string>{"a\\", "a\\b\\", "a\\b\\c\\"}), test::ListTree("D:\\Nested"));
}

TEST_F(EnsureFolderExistsOnDriveD, KeepsTheLevelsMadeBeforeAFailure) {
    SetLastError(0xDEADBEEF);
    // "|" is not allowed in a name, so the call fails at "bad|name" after "D:\Kept" has been made.
    EXPECT_FALSE(EnsureFolderExists("D:\\Kept\\bad|name\\x"));
    // The error code is the one Windows set for the failing level, not a value replaced by
    // EnsureFolderExists.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError()) << "Windows' reason for the level";
    EXPECT_TRUE(test::IsFolder("D:\\Kept"));
    EXPECT_EQ(std::vector<std::string>{}, test::ListTree("D:\\Kept"));
}

TEST_F(EnsureFolderExistsOnDriveD, LastByteBackslashOfATwoByteCharacterEndsThePath) {
    // "D:\" and the character 0x95 0x5C (U+661E).
    EXPECT_TRUE(EnsureFolderExists("D:\\\x95\\"));
    // Looking up the wide name confirms the bytes 0x95 0x5C were taken as one character naming one
    // folder directly under "D:\".
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"D:\\\u661E"));
    EXPECT_TRUE(test::IsFolder("D:\\\x95\\"));
    test::RemoveTree("D:\\\x95\\");
}

TEST(EnsureFolderExists, PassesThePathEndingInBackslashAndGivesTheResult) {
    // g_make_sure_gives decides what the recorder returns in each case, so the result can be
    // checked apart from the file system.
    const test::RecordedBinding recorded(DeclaredFunction::MakeSureDirectoryPathExists, RecordMakeSureDirectoryPathExists);
    // A "\" is appended only when the last byte is not one, and "" becomes "\". Any nonzero BOOL,
    // such as 2 or -1, counts as success.
    const struct Case {
        const char* path;
        const char* passed;
        BOOL windows_gives;
        bool expected;
    } cases[] = {
        {"D:\\Pemrix", "D:\\Pemrix\\", TRUE, true},
        {"D:\\Pemrix\\", "D:\\Pemrix\\", TRUE, true},
        {"", "\\", TRUE, true},
        {"Pemrix", "Pemrix\\", TRUE, true},
        {"D:\\Pemrix\\\\", "D:\\Pemrix\\\\", TRUE, true},
        // The last byte 0x5C is the second byte of the character 0x95 0x5C.
        {"D:\\\x95\\", "D:\\\x95\\", TRUE, true},
        {"D:\\Pemrix", "D:\\Pemrix\\", FALSE, false},
        {"D:\\Pemrix", "D:\\Pemrix\\", 2, true},
        {"D:\\Pemrix", "D:\\Pemrix\\", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.path << "\", Windows gives " << c.windows_gives);
        g_calls.clear();
        g_make_sure_gives = c.windows_gives;
        EXPECT_EQ(c.expected, EnsureFolderExists(c.path));
        EXPECT_EQ(std::vector<std::string>{c.passed}, g_calls);
    }
}

TEST(EnsureFolderExists, EmptyPathAsksForTheRoot) {
    // Bound now, so that the recorder can hand the call on to Windows.
    ASSERT_NE(nullptr, win::BoundAddress(DeclaredFunction::MakeSureDirectoryPathExists));
    const test::RecordedBinding recorded(DeclaredFunction::MakeSureDirectoryPathExists, RecordMakeSureDirectoryPathExists);
    g_forward_make_sure = recorded.previous<BOOL WINAPI(PCSTR)>();
    g_calls.clear();
    // "" is passed on as "\", the root of the current drive, which exists, so the call succeeds.
    EXPECT_TRUE(EnsureFolderExists(""));
    // The pointer is reset before the binding is undone, so later tests do not forward their
    // calls.
    g_forward_make_sure = nullptr;
    EXPECT_EQ(std::vector<std::string>{"\\"}, g_calls);
}

// Registered a second time with PEMRIX_DRIVE_D=none.
TEST(WithoutDriveD, EnsureFolderExistsFails) {
    // Runs only when drive D is absent, which is the case in the second registration.
    if (test::DriveDExists()) GTEST_SKIP() << "drive D: exists in this run";
    for (const char* path : {"D:\\Pemrix", "D:\\Pemrix\\"}) {
        SCOPED_TRACE(path);
        SetLastError(0xDEADBEEF);
        EXPECT_FALSE(EnsureFolderExists(path));
        // Wine gap: it reports the missing drive's folder as a missing file.
        const DWORD missing = test::RunningUnderWine() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        EXPECT_EQ(missing, GetLastError()) << "Windows' reason";
    }
    // The failed calls must not have made drive D appear.
    EXPECT_FALSE(test::DriveDExists());
}

}  // namespace
}  // namespace pemrix::shell
