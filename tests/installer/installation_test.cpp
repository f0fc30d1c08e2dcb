// The installation's work on a small package, in the run's own drive D: and
// desktop: where it stops, what it leaves, and what the user is told.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "installer/installation.h"
#include "package/file_package.h"
#include "package/writer.h"
#include "shell/shell_paths.h"
#include "win/com_apartment.h"
#include "tests/support/package_bytes.h"
#include "tests/support/recorded_binding.h"
#include "tests/support/test_desktop.h"
#include "tests/support/win_files.h"

namespace pemrix::installer {
namespace {

using test::Data;
using test::Entry;
using test::FileBytes;

const Bytes kPackage = BuildPackage({Entry(u"TTF\\a.ttf", "font"), Entry(u"Pemrix.exe", "MZ")}, {});
const Bytes kOldShortcut = Data("the shortcut that was there before");

// Windows' own words for `error`, as FormatMessage gives them.
std::string SystemWords(DWORD error) {
    char* words = nullptr;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                   nullptr, error, 0, reinterpret_cast<char*>(&words), 0, nullptr);
    std::string text = words ? words : "";
    if (words) LocalFree(words);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Describe(const std::vector<InstallProblem>& problems) {
    std::string out;
    for (const InstallProblem& p : problems) {
        out += "[step " + std::to_string(static_cast<int>(p.step)) + " " + p.path + " error " +
               std::to_string(p.error) + "] ";
    }
    return out;
}

class Installation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::DriveDExists()) GTEST_SKIP() << "no drive D: in this run";
        ASSERT_TRUE(apartment_.opened());
        shortcut_ = shell::GetSpecialFolderPath() + "Pemrix.lnk";
        Clean();
    }
    void TearDown() override { Clean(); }

    void Clean() {
        test::RemoveTree("D:\\Pemrix");
        DeleteFileA("D:\\Pemrix");
        RemoveDirectoryA(shortcut_.c_str());
        DeleteFileA(shortcut_.c_str());
    }

    win::ComApartment apartment_;
    std::string shortcut_;
};

TEST_F(Installation, InstallsTheFilesThenTheShortcut) {
    ASSERT_TRUE(test::PutFile(shortcut_, "an old shortcut"));
    FilePackage package;
    const std::vector<InstallProblem> problems = InstallProduct(package, kPackage);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_EQ(Data("font"), FileBytes("D:\\Pemrix\\TTF\\a.ttf"));
    EXPECT_EQ(Data("MZ"), FileBytes("D:\\Pemrix\\Pemrix.exe"));
    const Bytes shortcut = FileBytes(shortcut_);
    ASSERT_GE(shortcut.size(), 4u);
    EXPECT_EQ(0x4C, shortcut[0]) << "a shell link replaced the old file";
    EXPECT_EQ(0, ExitCodeFor(problems));
    EXPECT_EQ("", ProblemReport(problems));
}

// A folder or a file that cannot be made stops the installation: no
// shortcut is made, and the one that was on the desktop stays as it was.
TEST_F(Installation, StopsAtTheFolderOrAFileThatCannotBeMade) {
    const std::string kHint = "If Pemrix or Pemrix Update is running, close it and start the installer again.";
    const struct Case {
        const char* label;
        const char* folder_in_the_way;  // a folder where this file should go, or null
        const char* file_in_the_way;    // a file where this folder should be, or null
        const char* held;               // a file that was there, held open without sharing, or null
        InstallStep step;               // what failed
        std::string path;
        DWORD error;  // 0: any
        bool hint;    // the report asks to close a running Pemrix
    } cases[] = {
        {"a folder where the program should go", "D:\\Pemrix\\Pemrix.exe", nullptr, nullptr, InstallStep::ExtractAll,
         "D:\\Pemrix\\Pemrix.exe", 0, false},
        // The folder step takes the file for the folder; the installation
        // tells that the folder could not be made, and why.
        {"a file where the folder should be", nullptr, "D:\\Pemrix", nullptr, InstallStep::EnsureFolderExists,
         "D:\\Pemrix", ERROR_FILE_EXISTS, false},
        // The same one level down, where the fonts go: not the font that
        // could not be written, but the folder that could not be made.
        {"a file where a folder of the files should be", nullptr, "D:\\Pemrix\\TTF", nullptr,
         InstallStep::EnsureFolderExists, "D:\\Pemrix\\TTF", ERROR_FILE_EXISTS, false},
        // As a running Pemrix holds its program.
        {"the old program held open", nullptr, nullptr, "D:\\Pemrix\\Pemrix.exe", InstallStep::ExtractAll,
         "D:\\Pemrix\\Pemrix.exe", ERROR_ACCESS_DENIED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clean();
        ASSERT_TRUE(test::PutFile(shortcut_, std::string(kOldShortcut.begin(), kOldShortcut.end())));
        if (c.folder_in_the_way) {
            ASSERT_TRUE(shell::EnsureFolderExists(c.folder_in_the_way));
        }
        if (c.file_in_the_way) {
            const std::string file = c.file_in_the_way;
            const std::string parent = file.substr(0, file.rfind('\\'));
            if (parent != "D:") {
                ASSERT_TRUE(shell::EnsureFolderExists(parent));
            }
            ASSERT_TRUE(test::PutFile(file, "a file"));
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            ASSERT_TRUE(shell::EnsureFolderExists("D:\\Pemrix"));
            ASSERT_TRUE(test::PutFile(c.held, "the old program"));
            held = CreateFileA(c.held, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held) << GetLastError();
        }

        FilePackage package;
        const std::vector<InstallProblem> problems = InstallProduct(package, kPackage);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        ASSERT_EQ(1u, problems.size()) << Describe(problems);
        EXPECT_EQ(c.step, problems[0].step);
        EXPECT_EQ(c.path, problems[0].path);
        EXPECT_NE(0u, problems[0].error);
        if (c.error) {
            EXPECT_EQ(c.error, problems[0].error);
        }
        EXPECT_EQ(kOldShortcut, FileBytes(shortcut_)) << "the shortcut stays as it was";
        if (c.file_in_the_way) {
            EXPECT_EQ(Data("a file"), FileBytes(c.file_in_the_way)) << "the file stays as it was";
        }
        if (c.held) {
            EXPECT_EQ(Data("the old program"), FileBytes(c.held)) << "the old file stays as it was";
        }
        EXPECT_EQ(1, ExitCodeFor(problems));

        const std::string report = ProblemReport(problems);
        const std::string what = c.step == InstallStep::EnsureFolderExists ? "The folder " + c.path + " could not be made: "
                                                                           : "The file " + c.path + " could not be written: ";
        const std::string line = what + SystemWords(problems[0].error) + " (error " +
                                 std::to_string(problems[0].error) + ")";
        EXPECT_EQ("Pemrix could not be installed in D:\\Pemrix.\r\n\r\n" + line + (c.hint ? "\r\n" + kHint : ""),
                  report);
    }
}

// The files are in place; the shortcut alone fails, on a desktop where a
// folder takes its name.
TEST_F(Installation, AShortcutThatCannotBeMadeIsReportedAfterTheFiles) {
    ASSERT_TRUE(CreateDirectoryA(shortcut_.c_str(), nullptr));
    FilePackage package;
    const std::vector<InstallProblem> problems = InstallProduct(package, kPackage);
    ASSERT_EQ(1u, problems.size()) << Describe(problems);
    EXPECT_EQ(InstallStep::CreateShortcut, problems[0].step);
    EXPECT_EQ(shortcut_, problems[0].path);
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(problems[0].error))) << std::hex << problems[0].error;
    EXPECT_EQ(Data("MZ"), FileBytes("D:\\Pemrix\\Pemrix.exe"));
    EXPECT_TRUE(test::IsFolder(shortcut_));
    EXPECT_EQ(2, ExitCodeFor(problems));

    const std::string report = ProblemReport(problems);
    EXPECT_EQ(0u, report.find("Pemrix was installed in D:\\Pemrix, but not everything worked.")) << report;
    EXPECT_TRUE(Holds(report, "The desktop shortcut " + shortcut_ + " could not be made: ")) << report;
    EXPECT_TRUE(Holds(report, SystemWords(HRESULT_CODE(problems[0].error)))) << report;
}

// The system's desktop lookup, as it fails for a desktop folder that is
// gone.
BOOL WINAPI DesktopGone(HWND, LPSTR, int, BOOL) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

// Without a desktop folder the files are installed and no shortcut is made
// anywhere: not in the current folder, which for the installer is its own,
// where a file of the user's has the shortcut's name.
TEST_F(Installation, WithoutADesktopFolderNoShortcutIsMadeAnywhere) {
    const test::FreshCurrentFolder current("pemrix-downloads");
    ASSERT_TRUE(current.made()) << GetLastError();
    const std::string& downloads = current.path();
    ASSERT_TRUE(test::PutFile(downloads + "\\Pemrix.lnk", "a file of the user's"));
    ASSERT_TRUE(test::PutFile(shortcut_, std::string(kOldShortcut.begin(), kOldShortcut.end())));

    std::vector<InstallProblem> problems;
    {
        const test::RecordedBinding lookup(win::DeclaredFunction::SHGetSpecialFolderPathA, DesktopGone);
        FilePackage package;
        problems = InstallProduct(package, kPackage);
    }

    ASSERT_EQ(1u, problems.size()) << Describe(problems);
    EXPECT_EQ(InstallStep::CreateShortcut, problems[0].step);
    EXPECT_EQ("", problems[0].path);
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), problems[0].error);
    EXPECT_EQ(Data("MZ"), FileBytes("D:\\Pemrix\\Pemrix.exe"));
    EXPECT_EQ(2, ExitCodeFor(problems));
    EXPECT_EQ("Pemrix was installed in D:\\Pemrix, but not everything worked.\r\n\r\n"
              "The desktop folder could not be found, so no shortcut was made: " +
                  SystemWords(ERROR_FILE_NOT_FOUND) + " (error 2)",
              ProblemReport(problems));
    EXPECT_EQ(std::vector<std::string>{"Pemrix.lnk"}, test::ListTree(downloads));
    EXPECT_EQ(Data("a file of the user's"), FileBytes(downloads + "\\Pemrix.lnk"));
    EXPECT_EQ(kOldShortcut, FileBytes(shortcut_)) << "the desktop that the system did not give was written";
}

// Bytes that hold no package leave nothing to extract: the program's own
// data is damaged, and nothing is installed.
TEST_F(Installation, APackageThatHoldsNothingIsReported) {
    ASSERT_TRUE(test::PutFile(shortcut_, std::string(kOldShortcut.begin(), kOldShortcut.end())));
    FilePackage package;
    const std::vector<InstallProblem> problems = InstallProduct(package, Data("no package at all"));
    ASSERT_EQ(1u, problems.size()) << Describe(problems);
    EXPECT_EQ(InstallStep::LoadFromBytes, problems[0].step);
    EXPECT_EQ(static_cast<std::uint32_t>(ERROR_INVALID_DATA), problems[0].error);
    EXPECT_EQ(kOldShortcut, FileBytes(shortcut_)) << "the shortcut stays as it was";
    EXPECT_EQ(1, ExitCodeFor(problems));
    const std::string report = ProblemReport(problems);
    EXPECT_TRUE(Holds(report, "The installer's own files could not be read: " + SystemWords(ERROR_INVALID_DATA)))
        << report;
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

// The started program's process is handed over, so that the message box
// can wait for its window; a program that is not there gives the problem
// and no process.
TEST_F(Installation, StartsTheProgramAndHandsOverItsProcess) {
    {
        SCOPED_TRACE("no program");
        win::ScopedHandle process;
        const std::optional<InstallProblem> problem = StartProduct(&process);
        EXPECT_FALSE(process) << "no process to hand over";
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(InstallStep::StartProgram, problem->step);
        EXPECT_EQ(kProgramPath, problem->path);
        EXPECT_EQ(static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND), problem->error);
    }
    {
        SCOPED_TRACE("a program that ends by itself");
        ASSERT_TRUE(shell::EnsureFolderExists("D:\\Pemrix"));
        ASSERT_TRUE(CopyFileA((SystemFolder() + "\\hostname.exe").c_str(), kProgramPath, FALSE)) << GetLastError();
        win::ScopedHandle process;
        const std::optional<InstallProblem> problem = StartProduct(&process);
        EXPECT_FALSE(problem.has_value()) << "error " << (problem ? problem->error : 0);
        ASSERT_TRUE(process);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.get(), 30000)) << "it ended";
    }
}

// The program at `path`, started with `arguments`; empty when it could not
// be started.
win::ScopedHandle StartProgram(const std::string& path, const std::string& arguments) {
    if (path.empty()) return {};
    std::string command = "\"" + path + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return {};
    }
    CloseHandle(started.hThread);
    return win::ScopedHandle(started.hProcess);
}

// A program of the system folder.
win::ScopedHandle StartSystemProgram(const std::string& name, const std::string& arguments) {
    const std::string folder = SystemFolder();
    return StartProgram(folder.empty() ? "" : folder + "\\" + name, arguments);
}

// The path of `name` in the folder of this test program.
std::string BesideThisProgram(const std::string& name) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    std::string folder(path, length);
    return folder.substr(0, folder.rfind('\\') + 1) + name;
}

BOOL CALLBACK CountShownWindows(HWND window, LPARAM l) {
    auto* count = reinterpret_cast<std::pair<DWORD, int>*>(l);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == count->first && IsWindowVisible(window)) ++count->second;
    return TRUE;
}

int ShownWindowsOf(const win::ScopedHandle& process) {
    std::pair<DWORD, int> count{GetProcessId(process.get()), 0};
    EnumWindows(CountShownWindows, reinterpret_cast<LPARAM>(&count));
    return count.second;
}

// The box that tells a problem comes after the product's window, which
// would otherwise come over it: the wait for that window ends when it is
// in front and the program has taken a message, when its window has taken
// a message and stays behind, when the program ends without a window, or
// at the time given.
TEST(WaitForProductWindow, EndsWhenTheWindowIsInFrontTheProgramEndsOrTheTimeIsOver) {
    {
        SCOPED_TRACE("a program that shows a window");
        win::ScopedHandle editor = StartSystemProgram("notepad.exe", "");
        ASSERT_TRUE(editor) << GetLastError();
        const ULONGLONG before = GetTickCount64();
        WaitForProductWindow(editor, GetTickCount() + 60000);
        EXPECT_LT(GetTickCount64() - before, 30000u) << "the wait went on after the window was shown";
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(editor.get(), 0)) << "it still runs";
        EXPECT_GE(ShownWindowsOf(editor), 1);
        TerminateProcess(editor.get(), 0);
    }
    {
        // The installer clicked after the product's window came up: that
        // window stays behind, its activation over.
        SCOPED_TRACE("a program whose window was in front, then behind");
        win::ScopedHandle editor = StartSystemProgram("notepad.exe", "");
        ASSERT_TRUE(editor) << GetLastError();
        WaitForProductWindow(editor, GetTickCount() + 60000);
        HWND ours = CreateWindowExA(0, "STATIC", "the installer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                                    200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, ours);
        SetForegroundWindow(ours);
        ASSERT_EQ(ours, GetForegroundWindow());
        const ULONGLONG before = GetTickCount64();
        WaitForProductWindow(editor, GetTickCount() + 60000);
        EXPECT_LT(GetTickCount64() - before, 30000u) << "the wait went on for a window whose activation was over";
        EXPECT_EQ(ours, GetForegroundWindow());
        DestroyWindow(ours);
        TerminateProcess(editor.get(), 0);
        WaitForSingleObject(editor.get(), 10000);
    }
    {
        // Shown first, in front a while later, and in its message loop a
        // while after that.
        SCOPED_TRACE("a program that comes to the front late");
        win::ScopedHandle late = StartProgram(BesideThisProgram("late_window.exe"), "");
        ASSERT_TRUE(late) << GetLastError();
        WaitForProductWindow(late, GetTickCount() + 60000);
        HWND front = GetForegroundWindow();
        DWORD front_process = 0;
        GetWindowThreadProcessId(front, &front_process);
        EXPECT_EQ(GetProcessId(late.get()), front_process) << "the wait ended before its window came to the front";
        char title[32] = {};
        GetWindowTextA(front, title, sizeof title);
        EXPECT_STREQ("in its loop", title) << "the wait ended before the program took a message";
        TerminateProcess(late.get(), 0);
        WaitForSingleObject(late.get(), 10000);
    }
    {
        SCOPED_TRACE("a program that ends without a window");
        win::ScopedHandle quick = StartSystemProgram("cmd.exe", "/c exit 3");
        ASSERT_TRUE(quick) << GetLastError();
        const ULONGLONG before = GetTickCount64();
        WaitForProductWindow(quick, GetTickCount() + 60000);
        EXPECT_LT(GetTickCount64() - before, 30000u) << "the wait went on after the program ended";
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(quick.get(), 0));
    }
    {
        SCOPED_TRACE("the time is over");
        win::ScopedHandle editor = StartSystemProgram("notepad.exe", "");
        ASSERT_TRUE(editor) << GetLastError();
        WaitForProductWindow(editor, GetTickCount() - 1);
        EXPECT_EQ(0, ShownWindowsOf(editor)) << "the wait did not end at once";
        TerminateProcess(editor.get(), 0);
        WaitForSingleObject(editor.get(), 10000);
    }
    WaitForProductWindow(win::ScopedHandle(), GetTickCount() + 60000);  // no product: nothing to wait for
}

TEST(ProblemReport, SaysWhatWasInstalledAndEachProblemWithItsReason) {
    const struct Case {
        const char* label;
        std::vector<InstallProblem> problems;
        int exit_code;
        std::vector<std::string> lines;  // after the first line and a blank one
    } cases[] = {
        {"the folder",
         {{InstallStep::EnsureFolderExists, "D:\\Pemrix", ERROR_PATH_NOT_FOUND}},
         1,
         {"Pemrix could not be installed in D:\\Pemrix.", "",
          "The folder D:\\Pemrix could not be made: " + SystemWords(ERROR_PATH_NOT_FOUND) + " (error 3)"}},
        {"a file",
         {{InstallStep::ExtractAll, "D:\\Pemrix\\Pemrix.exe", ERROR_DISK_FULL}},
         1,
         {"Pemrix could not be installed in D:\\Pemrix.", "",
          "The file D:\\Pemrix\\Pemrix.exe could not be written: " + SystemWords(ERROR_DISK_FULL) + " (error 112)"}},
        {"the shortcut and the start",
         {{InstallStep::CreateShortcut, "C:\\Desktop\\Pemrix.lnk", static_cast<std::uint32_t>(E_ACCESSDENIED)},
          {InstallStep::StartProgram, "D:\\Pemrix\\Pemrix.exe", ERROR_BAD_FORMAT}},
         2,
         {"Pemrix was installed in D:\\Pemrix, but not everything worked.", "",
          "The desktop shortcut C:\\Desktop\\Pemrix.lnk could not be made: " + SystemWords(ERROR_ACCESS_DENIED) +
              " (error 5)",
          "D:\\Pemrix\\Pemrix.exe could not be started: " + SystemWords(ERROR_BAD_FORMAT) + " (error 11)"}},
        {"a file that was there, held by another program",
         {{InstallStep::ExtractAll, "D:\\Pemrix\\libstdc++-6.dll", ERROR_SHARING_VIOLATION, true}},
         1,
         {"Pemrix could not be installed in D:\\Pemrix.", "",
          "The file D:\\Pemrix\\libstdc++-6.dll could not be written: " + SystemWords(ERROR_SHARING_VIOLATION) +
              " (error 32)",
          "If Pemrix or Pemrix Update is running, close it and start the installer again."}},
        // Nothing was there to be held: no running Pemrix can be the cause.
        {"a new file refused",
         {{InstallStep::ExtractAll, "D:\\Pemrix\\Pemrix.exe", ERROR_ACCESS_DENIED, false}},
         1,
         {"Pemrix could not be installed in D:\\Pemrix.", "",
          "The file D:\\Pemrix\\Pemrix.exe could not be written: " + SystemWords(ERROR_ACCESS_DENIED) + " (error 5)"}},
        {"a file that was there, on a full disk",
         {{InstallStep::ExtractAll, "D:\\Pemrix\\Pemrix.exe", ERROR_DISK_FULL, true}},
         1,
         {"Pemrix could not be installed in D:\\Pemrix.", "",
          "The file D:\\Pemrix\\Pemrix.exe could not be written: " + SystemWords(ERROR_DISK_FULL) + " (error 112)"}},
        {"no desktop folder",
         {{InstallStep::CreateShortcut, "", static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))}},
         2,
         {"Pemrix was installed in D:\\Pemrix, but not everything worked.", "",
          "The desktop folder could not be found, so no shortcut was made: " + SystemWords(ERROR_FILE_NOT_FOUND) +
              " (error 2)"}},
        {"an error that Windows has no words for",
         {{InstallStep::StartProgram, "D:\\Pemrix\\Pemrix.exe", 0xA0001234}},
         2,
         {"Pemrix was installed in D:\\Pemrix, but not everything worked.", "",
          "D:\\Pemrix\\Pemrix.exe could not be started: error 0xA0001234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string expected;
        for (const std::string& line : c.lines) expected += (expected.empty() ? "" : "\r\n") + line;
        EXPECT_EQ(expected, ProblemReport(c.problems));
        EXPECT_EQ(c.exit_code, ExitCodeFor(c.problems));
    }
    EXPECT_FALSE(SystemWords(ERROR_DISK_FULL).empty()) << "the system has words for a full disk";
}

// Registered a second time with PEMRIX_DRIVE_D=none.
TEST(WithoutDriveD, InstallationStopsAtTheFolder) {
    if (test::DriveDExists()) GTEST_SKIP() << "drive D: exists in this run";
    win::ComApartment apartment;
    const std::string shortcut = shell::GetSpecialFolderPath() + "Pemrix.lnk";
    ASSERT_TRUE(test::PutFile(shortcut, std::string(kOldShortcut.begin(), kOldShortcut.end())));

    FilePackage package;
    const std::vector<InstallProblem> problems = InstallProduct(package, kPackage);
    ASSERT_EQ(1u, problems.size()) << Describe(problems);
    EXPECT_EQ(InstallStep::EnsureFolderExists, problems[0].step);
    EXPECT_EQ("D:\\Pemrix", problems[0].path);
    // Wine gap: it reports the missing drive's folder as a missing file.
    const DWORD missing = test::RunningUnderWine() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    EXPECT_EQ(missing, problems[0].error);
    EXPECT_EQ(kOldShortcut, FileBytes(shortcut)) << "the shortcut stays as it was";
    EXPECT_EQ(1, ExitCodeFor(problems));
    DeleteFileA(shortcut.c_str());
}

}  // namespace
}  // namespace pemrix::installer
