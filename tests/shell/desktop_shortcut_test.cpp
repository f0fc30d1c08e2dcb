/*
 * Tests CreateShortcut in three ways. DesktopShortcut writes real shortcut files to the desktop
 * and reads them back through the system shell link and the raw header bytes. NoDesktopFolder and
 * WithoutDesktop make the desktop lookup fail inside a fresh current folder that holds the user's
 * files, and check that nothing there changes. ShortcutAutomation swaps the object instantiator
 * for InstantiateStandIn, whose recording objects write every automation call into one journal.
 * ReadShortcut creates a COM object, so the thread must have COM initialized; g_stand_ins must
 * point at a live StandIns while the instantiator is replaced.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "win/com_automation.h"
#include "shell/desktop_shortcut.h"
#include "shell/shell_paths.h"
#include "tests/support/recorded_binding.h"
#include "tests/support/recording_object.h"
#include "tests/support/test_desktop.h"
#include "tests/support/win_files.h"

// These tests leave their shortcuts on the run's desktop: check_shortcuts.py
// runs them again and reads the files back with lnkinfo. Keep the two tables
// in step.

namespace pemrix::shell {
namespace {

using Microsoft::WRL::ComPtr;

// What a shortcut file holds, read back through the system's shell link.
struct ShortcutFields {
    std::wstring target;
    std::wstring working_directory;
    std::wstring icon_path;
    // Starts at -1 rather than 0, so a GetIconLocation that fails cannot pass for the index 0 that
    // most cases expect.
    int icon_index = -1;
    std::wstring description;
    std::wstring arguments;
};

// Converts through the ANSI code page, the same one the narrow arguments of CreateShortcut use, so
// expected and read-back text are decoded alike.
std::wstring Wide(const std::string& text) {
    // With -1 as the source length, the count includes the terminating null: "abc" gives 4, so the
    // string gets 3 characters, and the second call writes the null into the slot that wide.data()
    // provides past size().
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    // An empty input gives a length of 1 and a failed conversion gives 0; both yield an empty
    // string.
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    // Skipped when there is nothing to copy, which covers the empty and failed cases above.
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    return wide;
}

// Gives nullopt when the shell link cannot be created or the file cannot be loaded, so a call that
// left no shortcut fails the test's has_value check.
std::optional<ShortcutFields> ReadShortcut(const std::string& path) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    // The conditions short-circuit, so Load runs only once both the link and its IPersistFile
    // interface exist.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(Wide(path).c_str(), STGM_READ))) {
        return std::nullopt;
    }
    ShortcutFields fields;
    wchar_t text[1024];
    // Cleared before each getter so that a getter which succeeds but writes nothing yields empty
    // text, not the previous field's text.
    text[0] = 0;
    // SLGP_RAWPATH asks for the path as stored, without expanding environment strings, so it can
    // be compared character for character with the target that was passed in.
    if (SUCCEEDED(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH))) fields.target = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetWorkingDirectory(text, 1024))) fields.working_directory = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetIconLocation(text, 1024, &fields.icon_index))) fields.icon_path = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetDescription(text, 1024))) fields.description = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetArguments(text, 1024))) fields.arguments = text;
    return fields;
}

// The ShowCommand field of the file's header (offset 60, 32-bit little
// endian), read from the bytes: Wine's shell link does not report it back.
std::optional<std::int32_t> StoredShowCommand(const std::string& path) {
    // A missing or unreadable file is expected to give too few bytes, which the size check below
    // turns into nullopt.
    const std::vector<std::uint8_t> bytes = test::FileBytes(path);
    // A file shorter than 0x4C bytes, or one whose first byte is not 0x4C, is not taken as a
    // shortcut.
    if (bytes.size() < 0x4C || bytes[0] != 0x4C) return std::nullopt;
    std::uint32_t value = 0;
    // Builds the value from the highest of the four bytes down: the bytes 07 00 00 00 at 0x3C
    // through 0x3F give 7.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[0x3C + i];
    return static_cast<std::int32_t>(value);
}

// Names of the files on the desktop that begin with `stem`.
std::vector<std::string> DesktopFilesStartingWith(const std::string& stem) {
    std::vector<std::string> names;
    // Drops the desktop path's last character, the separator that the tests append file names to,
    // before listing the folder; entries shorter than `stem` never compare equal.
    for (const std::string& entry : test::ListTree(GetSpecialFolderPath().substr(0, GetSpecialFolderPath().size() - 1))) {
        if (entry.compare(0, stem.size(), stem) == 0) names.push_back(entry);
    }
    return names;
}

// Each test gets the desktop path with its trailing separator, so desktop_ plus a file name is the
// shortcut's full path.
class DesktopShortcut : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = GetSpecialFolderPath();
        ASSERT_FALSE(desktop_.empty());
        // Empty when the run maps no desktop folder, and then ExpectOnTestDesktop checks nothing.
        test_desktop_ = test::LinuxFolderAsWindowsPath("PEMRIX_DESKTOP_DIR");
    }

    // The file as seen in the folder that the test run mapped the desktop to.
    void ExpectOnTestDesktop(const std::string& file, bool present) {
        if (test_desktop_.empty()) return;
        EXPECT_EQ(present, test::IsFile(test_desktop_ + file)) << test_desktop_ + file;
    }

    std::string desktop_;
    std::string test_desktop_;
};

// Each case names only the fields it sets; the others keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

TEST_F(DesktopShortcut, WritesTheShortcutFile) {
    // The table shows the naming rules: "Pemrix" becomes "Pemrix.lnk", a name ending in ".lnk" in
    // any case is kept, and a name with folders keeps only its last part. The working directory is
    // the target up to its last "\", and the icon defaults to the target at index 0, or
    // SHELL32.dll at index 4 when the target has no extension.
    const struct Case {
        const char* label;
        std::string name;
        std::string target;
        std::string arguments;
        std::optional<std::string> icon;
        std::int32_t window_style = 0;
        std::string description;
        std::string hotkey;
        bool old_file = false;  // a file at the shortcut's path beforehand
        bool expected_result = true;
        HRESULT expected_error = S_OK;  // what GetLastError() gives after false
        std::string file;               // on the desktop
        std::wstring working_directory;
        std::wstring icon_path;
        int icon_index = 0;
        const wchar_t* stored_target = nullptr;  // when the shell link keeps another form of the target
    } cases[] = {
        {.label = "the installer's call", .name = "Pemrix", .target = "D:\\Pemrix\\Pemrix.exe",
         .file = "Pemrix.lnk", .working_directory = L"D:\\Pemrix\\", .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "\".LNK\" in capitals", .name = "Upper.LNK", .target = "D:\\Pemrix\\Pemrix.exe",
         .file = "Upper.LNK", .working_directory = L"D:\\Pemrix\\", .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "\".LnK\" in mixed case", .name = "Mixed.LnK", .target = "D:\\Pemrix\\Pemrix.exe",
         .file = "Mixed.LnK", .working_directory = L"D:\\Pemrix\\", .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "\".lnk\" inside the name", .name = "In.lnk.middle", .target = "D:\\Pemrix\\Pemrix.exe",
         .file = "In.lnk.middle", .working_directory = L"D:\\Pemrix\\", .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "a name with folders", .name = "D:\\Other\\Folders.exe", .target = "D:\\Pemrix\\Pemrix.exe",
         .file = "Folders.lnk", .working_directory = L"D:\\Pemrix\\", .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "a name ending in \"\\\"", .name = "D:\\Other\\", .target = "D:\\Pemrix\\Pemrix.exe",
         .file = ".lnk", .working_directory = L"D:\\Pemrix\\", .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "a two-byte character ending in 0x5C is no folder", .name = "\x95\\",
         .target = "D:\\Pemrix\\Pemrix.exe", .file = "\x95\\.lnk", .working_directory = L"D:\\Pemrix\\",
         .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "a target without extension", .name = "NoExtension", .target = "D:\\Pemrix\\Pemrix",
         .file = "NoExtension.lnk", .working_directory = L"D:\\Pemrix\\", .icon_path = L"SHELL32.dll",
         .icon_index = 4},
        {.label = "a target on a share", .name = "Share", .target = "\\\\server\\share\\Prog.exe",
         .file = "Share.lnk", .working_directory = L"\\\\server\\share\\", .icon_path = L"\\\\server\\share\\Prog.exe"},
        {.label = "two \"\\\" in a row", .name = "Doubled", .target = "D:\\Pemrix\\\\Sub\\Prog.exe",
         .file = "Doubled.lnk", .working_directory = L"D:\\Pemrix\\\\Sub\\",
         .icon_path = L"D:\\Pemrix\\\\Sub\\Prog.exe",
         // The shell link stores the target as it parsed it, without the empty folder.
         .stored_target = L"D:\\Pemrix\\Sub\\Prog.exe"},
        {.label = "an icon given as \"\"", .name = "EmptyIcon", .target = "D:\\Pemrix\\Pemrix.exe", .icon = "",
         .file = "EmptyIcon.lnk", .working_directory = L"D:\\Pemrix\\", .icon_path = L""},
        {.label = "every argument given", .name = "Given", .target = "D:\\Pemrix\\Pemrix.exe",
         .arguments = "--start now", .icon = "C:\\Icons\\app.ico,3", .window_style = 7,
         .description = "\xD6\xD0\xCE\xC4", .hotkey = "Ctrl+Alt+P", .file = "Given.lnk",
         .working_directory = L"D:\\Pemrix\\", .icon_path = L"C:\\Icons\\app.ico", .icon_index = 3},
        {.label = "an old file is replaced", .name = "Replaced", .target = "D:\\Pemrix\\Pemrix.exe",
         .old_file = true, .file = "Replaced.lnk", .working_directory = L"D:\\Pemrix\\",
         .icon_path = L"D:\\Pemrix\\Pemrix.exe"},
        {.label = "a bare target", .name = "Bare", .target = "Pemrix.exe", .old_file = true,
         .expected_result = false, .expected_error = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME), .file = "Bare.lnk"},
        {.label = "an empty target", .name = "BareEmpty", .target = "", .old_file = true,
         .expected_result = false, .expected_error = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME), .file = "BareEmpty.lnk"},
        {.label = "a target of one folder and \"\\\"", .name = "BareRoot", .target = "D:\\", .old_file = true,
         .expected_result = false, .expected_error = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME), .file = "BareRoot.lnk"},
        // The shell takes every property, but the file cannot be saved under
        // a name that Windows refuses: no shortcut was made.
        {.label = "a name the file system refuses", .name = "Refused<name>", .target = "D:\\Pemrix\\Pemrix.exe",
         .expected_result = false, .expected_error = HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
         .file = "Refused<name>.lnk"},
    };
    // Cases run in order on the same desktop, and each one first removes whatever an earlier run
    // left at its path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = desktop_ + c.file;
        // The result is ignored because the file often does not exist.
        DeleteFileA(path.c_str());
        if (c.old_file) {
            ASSERT_TRUE(test::PutFile(path, "not a shortcut"));
        }

        std::string name = c.name;
        // Set to a value no call is expected to leave, so a failing call that never sets the last
        // error shows up as a mismatch.
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(c.expected_result,
                  CreateShortcut(name, c.target, c.arguments, c.icon, c.window_style, c.description, c.hotkey));
        if (!c.expected_result) {
            EXPECT_EQ(static_cast<DWORD>(c.expected_error), GetLastError())
                << std::hex << "0x" << static_cast<DWORD>(c.expected_error) << " expected, got 0x" << GetLastError();
        }
        // `name` is in and out: even on failure it must come back as the full desktop path of the
        // file that was meant.
        EXPECT_EQ(path, name);
        // For a failing case with old_file set, this expects the file "not a shortcut" to be gone
        // as well, not just no shortcut written.
        EXPECT_EQ(c.expected_result, test::IsFile(path));
        ExpectOnTestDesktop(c.file, c.expected_result);
        // A failed case has no file to read back, so only the result, error and name are checked.
        if (!c.expected_result) continue;

        const std::optional<ShortcutFields> read = ReadShortcut(path);
        ASSERT_TRUE(read.has_value()) << "cannot load " << path;
        // Uses the recorded stored_target only where the shell link rewrites the path, as with a
        // doubled "\".
        EXPECT_EQ(c.stored_target ? std::wstring(c.stored_target) : Wide(c.target), read->target);
        EXPECT_EQ(c.working_directory, read->working_directory);
        EXPECT_EQ(c.icon_path, read->icon_path);
        EXPECT_EQ(c.icon_index, read->icon_index);
        // The ShowCommand must equal the window style that was passed in; a nullopt from
        // StoredShowCommand never compares equal, so an unreadable header fails here.
        EXPECT_EQ(c.window_style, StoredShowCommand(path));
        EXPECT_EQ(Wide(c.description), read->description);
        EXPECT_EQ(Wide(c.arguments), read->arguments);
        // No hotkey is read back: Wine's shortcut object drops "Hotkey" (a
        // stub). ShortcutAutomation checks what is written to it.
    }
}

#pragma GCC diagnostic pop

// Shows that the full path returned by the first call can be passed straight back in to overwrite
// the same shortcut.
TEST_F(DesktopShortcut, SecondCallLeavesOneShortcut) {
    DeleteFileA((desktop_ + "Again.lnk").c_str());
    std::string name = "Again";
    // Passes only six arguments, relying on the default for the hotkey.
    ASSERT_TRUE(CreateShortcut(name, "D:\\Pemrix\\Pemrix.exe", "", std::nullopt, 0, "first"));
    ASSERT_EQ(desktop_ + "Again.lnk", name);
    // The full path that came back names the same shortcut again.
    ASSERT_TRUE(CreateShortcut(name, "D:\\Pemrix\\Pemrix.exe", "", std::nullopt, 0, "second"));
    EXPECT_EQ(desktop_ + "Again.lnk", name);

    // Exactly one desktop file starts with "Again", so the second call neither appended another
    // suffix nor made a second file.
    EXPECT_EQ(std::vector<std::string>{"Again.lnk"}, DesktopFilesStartingWith("Again"));
    const std::optional<ShortcutFields> read = ReadShortcut(name);
    ASSERT_TRUE(read.has_value());
    // The second description wins, proving that the file was rewritten rather than left as it was.
    EXPECT_EQ(L"second", read->description);
}

// Without a desktop folder, the shortcut's name alone would be a file in the
// current folder, which for the installer is the folder it was downloaded
// to. The current folder here holds files of the user's under the names
// that the shortcuts would take.
class NoDesktopFolder : public ::testing::Test {
protected:
    // Runs inside the fresh current folder, so a shortcut written under a bare name would land
    // among the user's files.
    void SetUp() override {
        ASSERT_TRUE(current_.made()) << GetLastError();
        // Puts the user's own files under the names that the "Pemrix" and "Named.lnk" calls would
        // take.
        for (const char* file : {"Pemrix.lnk", "Named.lnk"}) ASSERT_TRUE(test::PutFile(here_ + "\\" + file, kUsers));
        // The listing to compare against after the calls, to catch any file added or removed.
        before_ = test::ListTree(here_);
    }

    // Nothing is deleted or written: each call gives false with
    // HRESULT_FROM_WIN32(`reason`), and a name that names no file.
    void ExpectNoShortcutAnywhere(DWORD reason) {
        // Tries a bare name, a name that already ends in ".lnk" and a name with folders; none may
        // fall back to the current folder.
        for (const char* given : {"Pemrix", "Named.lnk", "D:\\Other\\Pemrix.exe"}) {
            SCOPED_TRACE(given);
            std::string name = given;
            // Guards against a reason left over from an earlier call in the loop.
            SetLastError(0xDEADBEEF);
            EXPECT_FALSE(CreateShortcut(name, "D:\\Pemrix\\Pemrix.exe"));
            EXPECT_EQ(static_cast<DWORD>(HRESULT_FROM_WIN32(reason)), GetLastError())
                << std::hex << "0x" << GetLastError();
            // An empty name tells the caller that there is no file to open or delete.
            EXPECT_EQ("", name) << "the name that came back names a file";
        }
        EXPECT_EQ(before_, test::ListTree(here_));
        const std::vector<std::uint8_t> users(kUsers.begin(), kUsers.end());
        // Compares contents byte for byte, so a file overwritten in place is caught even when the
        // listing is unchanged.
        for (const char* file : {"Pemrix.lnk", "Named.lnk"}) EXPECT_EQ(users, test::FileBytes(here_ + "\\" + file));
    }

    const std::string kUsers = "a file of the user's";
    const test::FreshCurrentFolder current_{"pemrix-no-desktop"};
    // Declared after current_, so it is initialized from the folder that has already been made.
    const std::string here_ = current_.path();
    std::vector<std::string> before_;
};

// The system's desktop lookup, failing without saying why.
BOOL WINAPI NoDesktopWithoutAReason(HWND, LPSTR, int, BOOL) { return FALSE; }

TEST_F(NoDesktopFolder, ALookupThatGivesNoReasonMeansThePathWasNotFound) {
    // While `lookup` lives, SHGetSpecialFolderPathA resolves to NoDesktopWithoutAReason, which
    // fails without setting any last error.
    const test::RecordedBinding lookup(win::DeclaredFunction::SHGetSpecialFolderPathA, NoDesktopWithoutAReason);
    // The test expects ERROR_PATH_NOT_FOUND to be supplied when the lookup leaves no reason of its
    // own.
    ExpectNoShortcutAnywhere(ERROR_PATH_NOT_FOUND);
}

// Registered a second time with the desktop mapped to a folder that does
// not exist.
class WithoutDesktop : public NoDesktopFolder {};

TEST_F(WithoutDesktop, TheFolderNotFoundIsTheReason) {
    SetLastError(0xDEADBEEF);
    // Runs only in a run whose desktop mapping points at a missing folder; otherwise it is
    // skipped.
    if (!GetSpecialFolderPath().empty()) GTEST_SKIP() << "the desktop folder is found in this run";
    // The reason that the failed lookup left; it must be neither zero nor the value set just
    // before it.
    const DWORD reason = GetLastError();
    EXPECT_NE(0u, reason);
    EXPECT_NE(0xDEADBEEFu, reason);
    // CreateShortcut must report that same reason, wrapped by HRESULT_FROM_WIN32.
    ExpectNoShortcutAnywhere(reason);
}

// CreateShortcut's automation calls, made on stand-ins: the shell object
// that CreateObject makes for "WshShell" and the shortcut object that its
// "CreateShortcut" gives. Both write into one journal.
struct StandIns {
    // Both recording objects append here, so the order of calls across the shell and the shortcut
    // can be checked as one sequence.
    std::vector<std::wstring> journal;
    std::vector<std::wstring> classes_asked;
    HRESULT shell_refusal = S_OK;  // what making the shell object gives, when it fails
    test::RecordingObject shell;
    test::RecordingObject shortcut;

    // The member numbers are the dispatch ids that each object answers for its names; the shell's
    // CreateShortcut hands back `shortcut` as its child.
    StandIns() {
        shell.label = L"shell";
        shell.journal = &journal;
        shell.members = {{L"CreateShortcut", 1}};
        shell.gives = test::RecordingObject::Gives::Object;
        shell.child = &shortcut;
        shortcut.label = L"shortcut";
        shortcut.journal = &journal;
        shortcut.members = {{L"TargetPath", 10}, {L"WorkingDirectory", 11}, {L"IconLocation", 12},
                            {L"WindowStyle", 13}, {L"Description", 14}, {L"Arguments", 15},
                            {L"Hotkey", 16}, {L"Save", 20}};
    }
};

// A plain function pointer cannot carry state, so InstantiateStandIn reaches the current case's
// objects through this pointer; it is set and cleared around each case.
StandIns* g_stand_ins = nullptr;

// {72C24DD5-D70A-438B-8A42-98424B88AFB8}, the class "WshShell" of wshom.ocx.
constexpr CLSID kWshShellClass = {0x72C24DD5, 0xD70A, 0x438B, {0x8A, 0x42, 0x98, 0x42, 0x4B, 0x88, 0xAF, 0xB8}};

// Records every class that is asked for, refuses any class but kWshShellClass, and otherwise
// returns shell_refusal or the shell object.
HRESULT InstantiateStandIn(REFCLSID id, IDispatch** created) {
    *created = nullptr;
    // Forty characters hold a braced GUID string and its null.
    wchar_t text[40] = {};
    StringFromGUID2(id, text, 40);
    g_stand_ins->classes_asked.push_back(text);
    if (!IsEqualCLSID(id, kWshShellClass)) return REGDB_E_CLASSNOTREG;
    if (FAILED(g_stand_ins->shell_refusal)) return g_stand_ins->shell_refusal;
    // The reference handed to the caller; the test later expects the count back at 1, so
    // CreateShortcut must release it.
    g_stand_ins->shell.AddRef();
    *created = &g_stand_ins->shell;
    return S_OK;
}

class ShortcutAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = Wide(GetSpecialFolderPath());
        ASSERT_FALSE(desktop_.empty());
        // Keeps the instantiator that was in place so TearDown can restore it, even when a case
        // fails.
        previous_ = win::ReplaceObjectInstantiator(InstantiateStandIn);
    }
    void TearDown() override {
        win::ReplaceObjectInstantiator(previous_);
        // Leaves no pointer to a StandIns that has gone out of scope.
        g_stand_ins = nullptr;
    }

    std::wstring desktop_;
    win::ObjectInstantiator previous_ = nullptr;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

TEST_F(ShortcutAutomation, WritesTheSevenPropertiesInOrderThenSaves) {
    // The writes that follow TargetPath, Save last; the "Refused" case refuses all of them except
    // Save.
    const std::wstring kShortcutWrites[] = {L"WorkingDirectory", L"IconLocation", L"WindowStyle", L"Description",
                                            L"Arguments", L"Hotkey", L"Save"};
    // Each journal shows the expected order: the shell is released right after CreateShortcut,
    // TargetPath is written first, and a refused TargetPath ends the calls at once, while later
    // refusals are ignored up to Save.
    const struct Case {
        const char* label;
        std::string name;
        std::string target;
        std::string arguments;
        std::optional<std::string> icon;
        std::int32_t window_style = 0;
        std::string description;
        std::string hotkey;
        HRESULT shell_refusal = S_OK;
        bool gives_shortcut = true;
        std::set<std::wstring> shortcut_refuses;
        bool expected_result = true;
        HRESULT expected_error = S_OK;      // what GetLastError() gives after false
        std::vector<std::wstring> journal;  // "@" stands for the desktop folder
    } cases[] = {
        {.label = "the installer's call", .name = "Pemrix", .target = "D:\\Pemrix\\Pemrix.exe",
         .journal = {L"shell.CreateShortcut(\"@Pemrix.lnk\")", L"shell released",
                     L"shortcut.TargetPath = \"D:\\Pemrix\\Pemrix.exe\"",
                     L"shortcut.WorkingDirectory = \"D:\\Pemrix\\\"",
                     L"shortcut.IconLocation = \"D:\\Pemrix\\Pemrix.exe,0\"", L"shortcut.WindowStyle = 0",
                     L"shortcut.Description = \"\"", L"shortcut.Arguments = \"\"", L"shortcut.Hotkey = \"\"",
                     L"shortcut.Save()", L"shortcut released"}},
        {.label = "every argument given", .name = "AllGiven", .target = "D:\\Pemrix\\Pemrix.exe",
         .arguments = "--start now", .icon = "C:\\Icons\\app.ico,3", .window_style = 7,
         .description = "\xD6\xD0\xCE\xC4", .hotkey = "Ctrl+Alt+P",
         .journal = {L"shell.CreateShortcut(\"@AllGiven.lnk\")", L"shell released",
                     L"shortcut.TargetPath = \"D:\\Pemrix\\Pemrix.exe\"",
                     L"shortcut.WorkingDirectory = \"D:\\Pemrix\\\"",
                     L"shortcut.IconLocation = \"C:\\Icons\\app.ico,3\"", L"shortcut.WindowStyle = 7",
                     L"shortcut.Description = \"\u4E2D\u6587\"", L"shortcut.Arguments = \"--start now\"",
                     L"shortcut.Hotkey = \"Ctrl+Alt+P\"", L"shortcut.Save()", L"shortcut released"}},
        {.label = "a target without extension, an icon given as \"\"", .name = "NoExtension",
         .target = "D:\\Pemrix\\Pemrix", .icon = "",
         .journal = {L"shell.CreateShortcut(\"@NoExtension.lnk\")", L"shell released",
                     L"shortcut.TargetPath = \"D:\\Pemrix\\Pemrix\"",
                     L"shortcut.WorkingDirectory = \"D:\\Pemrix\\\"", L"shortcut.IconLocation = \"\"",
                     L"shortcut.WindowStyle = 0", L"shortcut.Description = \"\"", L"shortcut.Arguments = \"\"",
                     L"shortcut.Hotkey = \"\"", L"shortcut.Save()", L"shortcut released"}},
        {.label = "failed writes between the target path and the save are not examined", .name = "Refused",
         .target = "D:\\Pemrix\\Pemrix", .hotkey = "Alt+X",
         .shortcut_refuses = {std::begin(kShortcutWrites), std::end(kShortcutWrites) - 1},
         .journal = {L"shell.CreateShortcut(\"@Refused.lnk\")", L"shell released",
                     L"shortcut.TargetPath = \"D:\\Pemrix\\Pemrix\"",
                     L"shortcut.WorkingDirectory = \"D:\\Pemrix\\\"", L"shortcut.IconLocation = \"SHELL32.dll,4\"",
                     L"shortcut.WindowStyle = 0", L"shortcut.Description = \"\"", L"shortcut.Arguments = \"\"",
                     L"shortcut.Hotkey = \"Alt+X\"", L"shortcut.Save()", L"shortcut released"}},
        {.label = "the save refused: no shortcut was made", .name = "NotSaved", .target = "D:\\Pemrix\\Pemrix.exe",
         .shortcut_refuses = {L"Save"}, .expected_result = false, .expected_error = E_FAIL,
         .journal = {L"shell.CreateShortcut(\"@NotSaved.lnk\")", L"shell released",
                     L"shortcut.TargetPath = \"D:\\Pemrix\\Pemrix.exe\"",
                     L"shortcut.WorkingDirectory = \"D:\\Pemrix\\\"",
                     L"shortcut.IconLocation = \"D:\\Pemrix\\Pemrix.exe,0\"", L"shortcut.WindowStyle = 0",
                     L"shortcut.Description = \"\"", L"shortcut.Arguments = \"\"", L"shortcut.Hotkey = \"\"",
                     L"shortcut.Save()", L"shortcut released"}},
        {.label = "the target path refused", .name = "NoTarget", .target = "D:\\Pemrix\\Pemrix.exe",
         .shortcut_refuses = {L"TargetPath"}, .expected_result = false, .expected_error = E_FAIL,
         .journal = {L"shell.CreateShortcut(\"@NoTarget.lnk\")", L"shell released",
                     L"shortcut.TargetPath = \"D:\\Pemrix\\Pemrix.exe\"", L"shortcut released"}},
        {.label = "no shortcut object", .name = "NoObject", .target = "D:\\Pemrix\\Pemrix.exe",
         .gives_shortcut = false, .expected_result = false, .expected_error = E_NOINTERFACE,
         .journal = {L"shell.CreateShortcut(\"@NoObject.lnk\")", L"shell released"}},
        // The shell object's own refusal is the reason, not a missing class.
        {.label = "no shell object", .name = "NoShell", .target = "D:\\Pemrix\\Pemrix.exe",
         .shell_refusal = CO_E_SERVER_EXEC_FAILURE, .expected_result = false,
         .expected_error = CO_E_SERVER_EXEC_FAILURE},
        {.label = "a bare target", .name = "Bare", .target = "Pemrix.exe", .expected_result = false,
         .expected_error = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)},
    };
    // Each case gets new objects with fresh counts and an empty journal, and g_stand_ins points at
    // them for that case only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StandIns stand_ins;
        g_stand_ins = &stand_ins;
        stand_ins.shell_refusal = c.shell_refusal;
        // Makes the shell's CreateShortcut return a null object, which the test expects to be
        // reported as E_NOINTERFACE.
        if (!c.gives_shortcut) stand_ins.shell.gives = test::RecordingObject::Gives::NullObject;
        stand_ins.shortcut.refused = c.shortcut_refuses;

        std::string name = c.name;
        SetLastError(0xDEADBEEF);
        EXPECT_EQ(c.expected_result,
                  CreateShortcut(name, c.target, c.arguments, c.icon, c.window_style, c.description, c.hotkey));
        if (!c.expected_result) {
            EXPECT_EQ(static_cast<DWORD>(c.expected_error), GetLastError())
                << std::hex << "0x" << static_cast<DWORD>(c.expected_error) << " expected, got 0x" << GetLastError();
        }

        std::vector<std::wstring> expected;
        for (std::wstring line : c.journal) {
            // Only the first "@" is replaced: "@Pemrix.lnk" becomes the desktop path followed by
            // "Pemrix.lnk".
            if (const std::size_t at = line.find(L'@'); at != std::wstring::npos) line.replace(at, 1, desktop_);
            expected.push_back(line);
        }
        EXPECT_EQ(expected, stand_ins.journal);
        // The class is found in the type library; only when it cannot be
        // made is the name tried as an identifier after it.
        const std::wstring wsh_shell = L"{72C24DD5-D70A-438B-8A42-98424B88AFB8}";
        // A target without "\" must be refused before any object is made.
        if (c.target.find('\\') == std::string::npos) {
            EXPECT_EQ(std::vector<std::wstring>{}, stand_ins.classes_asked) << "no object for a bare target";
        } else if (SUCCEEDED(c.shell_refusal)) {
            EXPECT_EQ(std::vector<std::wstring>{wsh_shell}, stand_ins.classes_asked);
        } else {
            // After a refused shell object, other lookups may follow, but WshShell's class must be
            // asked for first.
            EXPECT_EQ(wsh_shell, stand_ins.classes_asked.empty() ? L"" : stand_ins.classes_asked.front());
        }
        // Both counts are back where the objects started, so every reference taken during the case
        // was released.
        EXPECT_EQ(1u, stand_ins.shell.references);
        EXPECT_EQ(1u, stand_ins.shortcut.references);
        // Cleared before stand_ins is destroyed at the end of the iteration.
        g_stand_ins = nullptr;
    }
}

#pragma GCC diagnostic pop

}  // namespace
}  // namespace pemrix::shell
