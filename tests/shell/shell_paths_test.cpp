#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <optional>
#include <string>

#include "shell/shell_paths.h"
#include "tests/support/test_desktop.h"
#include "tests/support/win_files.h"

namespace pemrix::shell {
namespace {

bool EndsInOneBackslash(const std::string& path) {
    return path.size() >= 2 && path.back() == '\\' && path[path.size() - 2] != '\\';
}

// The folder as another shell function reports it, with one "\" appended.
std::string FolderFromShell(int csidl) {
    char buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return "<none>";
    return std::string(buffer) + "\\";
}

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

std::string TempFolder() {
    char buffer[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buffer);
    return buffer;
}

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

TEST(GetSpecialFolderPath, OmittedAndZeroMeanTheDesktop) {
    const std::string desktop = GetSpecialFolderPath(3);
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop, GetSpecialFolderPath());
    EXPECT_EQ(desktop, GetSpecialFolderPath(0));
    EXPECT_EQ('\\', desktop.back()) << desktop;
}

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
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        char old[32768];
        const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
        if (length > 0 && length < sizeof old) old_ = std::string(old, length);
        SetEnvironmentVariableA(name, value.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
        const std::string folder = "C:\\" + std::string(c.folder_length - 3, 'a');
        const ScopedVariable tmp("TMP", folder);
        char probe[MAX_PATH];
        SCOPED_TRACE("GetTempPathA gives " + std::to_string(GetTempPathA(MAX_PATH, probe)));
        EXPECT_EQ(c.fits ? folder + "\\" : "", GetSpecialFolderPath(11));
    }
}

TEST(GetSpecialFolderPath, CodesOutsideTheTableGiveEmpty) {
    for (const std::int32_t code : {13, -1, 14, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ("", GetSpecialFolderPath(code));
    }
}

// Moves a folder aside for the life of the guard.
class FolderSetAside {
public:
    explicit FolderSetAside(std::string folder) : folder_(std::move(folder)), aside_(folder_ + ".aside") {
        moved_ = MoveFileA(folder_.c_str(), aside_.c_str()) != FALSE;
    }
    FolderSetAside(const FolderSetAside&) = delete;
    FolderSetAside& operator=(const FolderSetAside&) = delete;
    ~FolderSetAside() {
        if (moved_) MoveFileA(aside_.c_str(), folder_.c_str());
    }
    bool moved() const { return moved_; }

private:
    std::string folder_;
    std::string aside_;
    bool moved_ = false;
};

TEST(GetSpecialFolderPath, NeverCreatesAMissingFolder) {
    const std::string favourites = GetSpecialFolderPath(2);
    ASSERT_FALSE(favourites.empty());
    const std::string folder = favourites.substr(0, favourites.size() - 1);
    const FolderSetAside aside(folder);
    ASSERT_TRUE(aside.moved()) << "cannot move " << folder << " aside, error " << GetLastError();

    GetSpecialFolderPath(2);
    EXPECT_FALSE(test::IsFolder(folder)) << folder << " was created";
}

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
    EXPECT_EQ("Pemrix", GetFileNamePart("D:\\Pemrix\\Pemrix.exe")) << "omitted keepExtension";
}

class EnsureFolderExistsOnDriveD : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::DriveDExists()) GTEST_SKIP() << "no drive D: in this run";
        for (const char* folder : {"D:\\Pemrix", "D:\\Nested", "D:\\Kept", "D:\\\x95\\"}) test::RemoveTree(folder);
    }
};

TEST_F(EnsureFolderExistsOnDriveD, CreatesTheFolderWithOrWithoutTrailingBackslash) {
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
    EXPECT_EQ((std::vector<std::string>{"a\\", "a\\b\\", "a\\b\\c\\"}), test::ListTree("D:\\Nested"));
}

TEST_F(EnsureFolderExistsOnDriveD, KeepsTheLevelsMadeBeforeAFailure) {
    EXPECT_FALSE(EnsureFolderExists("D:\\Kept\\bad|name\\x"));
    EXPECT_TRUE(test::IsFolder("D:\\Kept"));
    EXPECT_EQ(std::vector<std::string>{}, test::ListTree("D:\\Kept"));
}

TEST_F(EnsureFolderExistsOnDriveD, LastByteBackslashOfATwoByteCharacterEndsThePath) {
    // "D:\" and the character 0x95 0x5C (U+661E).
    EXPECT_TRUE(EnsureFolderExists("D:\\\x95\\"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"D:\\\u661E"));
    EXPECT_TRUE(test::IsFolder("D:\\\x95\\"));
    test::RemoveTree("D:\\\x95\\");
}

TEST(EnsureFolderExists, EmptyPathAsksForTheRoot) { EXPECT_TRUE(EnsureFolderExists("")); }

// Registered a second time with PEMRIX_DRIVE_D=none.
TEST(WithoutDriveD, EnsureFolderExistsFails) {
    if (test::DriveDExists()) GTEST_SKIP() << "drive D: exists in this run";
    EXPECT_FALSE(EnsureFolderExists("D:\\Pemrix"));
    EXPECT_FALSE(EnsureFolderExists("D:\\Pemrix\\"));
    EXPECT_FALSE(test::DriveDExists());
}

}  // namespace
}  // namespace pemrix::shell
