// The carried package: its entries against the files that it was made from,
// its place in the program, its extraction below "D:\Pemrix", and the
// installed programs starting from there.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "package/entry_name.h"
#include "package/file_package.h"
#include "win/owner.h"
#include "product/carried_package.h"
#include "tests/support/package_bytes.h"
#include "tests/support/win_files.h"

namespace pemrix {
namespace {

using test::FileBytes;

#if defined(_WIN64)
constexpr char kLibgccDll[] = "libgcc_s_seh-1.dll";
#else
constexpr char kLibgccDll[] = "libgcc_s_dw2-1.dll";
#endif

constexpr char kInstallFolder[] = "D:\\Pemrix";
constexpr std::size_t kUpdateLogLength = 677;

// The package's entries in their order: the fonts, the libraries, the second
// program, the update log and the product's program last.
const std::vector<std::string>& ExpectedNames() {
    static const std::vector<std::string> names = {
        "TTF\\DejaVuSans.ttf", "TTF\\DejaVuSerif.ttf", "TTF\\DejaVuMono.ttf", "TTF\\DejaVuBold.ttf",
        "TTF\\LibSans.ttf",    "TTF\\LibSerif.ttf",    "TTF\\LibMono.ttf",    "libstdc++-6.dll",
        kLibgccDll,            "libwinpthread-1.dll",  "PemrixUpdate.exe",    "UpdateLog.txt",
        "Pemrix.exe",
    };
    return names;
}

std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A Linux path of the build machine as Wine sees it.
std::string WinePath(const std::string& linux_path) {
    std::string path = "Z:" + linux_path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

struct SourceFile {
    std::string name;
    std::string path;  // as Wine sees it
};

// The build's listing: one "name<tab>Linux path" line per entry, in entry order.
std::vector<SourceFile> ReadListing() {
    const std::vector<std::uint8_t> bytes = FileBytes(WinePath(PEMRIX_CARRIED_PACKAGE_LISTING));
    const std::string text(bytes.begin(), bytes.end());
    std::vector<SourceFile> files;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) files.push_back({line.substr(0, tab), WinePath(line.substr(tab + 1))});
        start = end + 1;
    }
    return files;
}

std::vector<PackageEntry> CarriedEntries() {
    FilePackage package([] {});
    package.LoadFromBytes(CarriedPackage());
    std::vector<PackageEntry> entries;
    package.GetEntries(entries);
    return entries;
}

std::size_t EntryIndex(const std::string& name) {
    const auto& names = ExpectedNames();
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(CarriedPackage, HoldsTheProductFilesAsTheyWereBuilt) {
    const std::vector<SourceFile> sources = ReadListing();
    const std::vector<PackageEntry> entries = CarriedEntries();
    const auto& names = ExpectedNames();
    ASSERT_EQ(names.size(), sources.size()) << "listing " << PEMRIX_CARRIED_PACKAGE_LISTING;
    ASSERT_EQ(names.size(), entries.size());

    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1) + " " + names[i] + " from " + sources[i].path);
        EXPECT_EQ(names[i], sources[i].name);
        EXPECT_EQ(test::Name(Widened(names[i])), entries[i].NameBytes);
        EXPECT_EQ(names[i], EntryNameToText(entries[i].NameBytes));

        const std::vector<std::uint8_t> source = FileBytes(sources[i].path);
        ASSERT_FALSE(source.empty()) << "cannot read " << sources[i].path;
        EXPECT_EQ(source.size(), entries[i].Content.size());
        EXPECT_TRUE(source == entries[i].Content) << "the content differs from its file";
        EXPECT_EQ(static_cast<std::int64_t>(entries[i].Content.size()), entries[i].StoredLength);
    }
    EXPECT_EQ(kUpdateLogLength, entries[EntryIndex("UpdateLog.txt")].Content.size());
}

// Every name reads back exactly: 7 to 19 units, none with a zero low byte,
// ending in an extension of ASCII letters.
TEST(CarriedPackage, NamesKeepToTheRuleThatReadsThemBack) {
    for (const PackageEntry& entry : CarriedEntries()) {
        const std::string name = EntryNameToText(entry.NameBytes);
        SCOPED_TRACE(name);
        ASSERT_EQ(0u, entry.NameBytes.size() % 2);
        const std::size_t units = entry.NameBytes.size() / 2 - 1;
        EXPECT_GE(units, 7u);
        EXPECT_LE(units, 19u);
        for (std::size_t i = 0; i < units; ++i) {
            EXPECT_NE(0, entry.NameBytes[2 * i]) << "unit " << i;
        }
        const std::size_t dot = name.rfind('.');
        ASSERT_NE(std::string::npos, dot);
        const std::string extension = name.substr(dot + 1);
        EXPECT_FALSE(extension.empty());
        EXPECT_TRUE(std::all_of(extension.begin(), extension.end(),
                                [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
            << extension;
    }
}

// The package is in the program's read-only image, whole, with nothing after
// its last content.
TEST(CarriedPackage, IsOneWholePackageInConstantData) {
    const std::span<const std::uint8_t> bytes = CarriedPackage();
    ASSERT_GT(bytes.size(), 36u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, test::Magic().begin()));

    MEMORY_BASIC_INFORMATION region{};
    ASSERT_NE(0u, VirtualQuery(bytes.data(), &region, sizeof region));
    EXPECT_EQ(static_cast<DWORD>(MEM_IMAGE), region.Type);
    EXPECT_EQ(static_cast<DWORD>(PAGE_READONLY), region.Protect) << std::hex << region.Protect;

    std::uint64_t index_size = 0;
    std::uint64_t data_size = 0;
    for (const PackageEntry& entry : CarriedEntries()) {
        index_size += entry.NameBytes.size() + 16;
        data_size += entry.Content.size();
    }
    Bytes expected_header = test::Header(static_cast<std::uint32_t>(ExpectedNames().size()),
                                               static_cast<std::uint32_t>(index_size));
    EXPECT_EQ(expected_header, Bytes(bytes.begin(), bytes.begin() + 36));
    EXPECT_EQ(36 + index_size + data_size, bytes.size());
}

std::vector<std::string> ExpectedInstalledTree() {
    std::vector<std::string> tree = ExpectedNames();
    tree.push_back("TTF\\");
    std::sort(tree.begin(), tree.end());
    return tree;
}

// Writes the carried package below "D:\Pemrix", as the installer does.
void InstallProduct() {
    test::RemoveTree(kInstallFolder);
    FilePackage package([] {});
    package.LoadFromBytes(CarriedPackage());
    ASSERT_TRUE(package.ExtractAll(kInstallFolder));
}

TEST(CarriedPackage, ExtractsThirteenFilesBelowTheInstallFolder) {
    ASSERT_TRUE(test::IsFolder("D:\\")) << "the tests need drive D:";
    ASSERT_NO_FATAL_FAILURE(InstallProduct());

    const std::vector<std::string> tree = test::ListTree(kInstallFolder);
    EXPECT_EQ(ExpectedInstalledTree(), tree);
    EXPECT_EQ(7, std::count_if(tree.begin(), tree.end(), [](const std::string& path) {
                  return path.rfind("TTF\\", 0) == 0 && path.size() > 4;
              }));

    const std::vector<PackageEntry> entries = CarriedEntries();
    ASSERT_EQ(ExpectedNames().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string path = std::string(kInstallFolder) + "\\" + ExpectedNames()[i];
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> written = FileBytes(path);
        EXPECT_EQ(entries[i].Content.size(), written.size());
        EXPECT_TRUE(entries[i].Content == written);
    }
}

// A program of the install folder, started for a test and ended by its
// process handle however the test goes.
class StartedProgram {
public:
    explicit StartedProgram(const std::string& path) {
        std::string command_line = "\"" + path + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // The current folder stays the test's own, as the installer leaves
        // its own folder current: the programs must find their files anyway.
        if (CreateProcessA(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &info)) {
            process_ = win::ScopedHandle(info.hProcess);
            win::ScopedHandle thread(info.hThread);
            id_ = info.dwProcessId;
        } else {
            start_error_ = GetLastError();
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram() {
        if (process_.valid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.get(), 0);
            WaitForSingleObject(process_.get(), 10000);
        }
    }

    bool started() const { return process_.valid(); }
    DWORD start_error() const { return start_error_; }
    DWORD id() const { return id_; }
    HANDLE process() const { return process_.get(); }

private:
    win::ScopedHandle process_;
    DWORD id_ = 0;
    DWORD start_error_ = 0;
};

struct WindowSearch {
    DWORD process_id;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lparam) {
    auto* search = reinterpret_cast<WindowSearch*>(lparam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    if (owner == search->process_id && IsWindowVisible(window) && std::string(title) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of the program with the given title; null when
// none shows up in time or the program ends first (its exit code is reported).
HWND WaitForWindow(const StartedProgram& program, const char* title) {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (GetTickCount64() < deadline) {
        WindowSearch search{program.id(), title, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        if (WaitForSingleObject(program.process(), 0) != WAIT_TIMEOUT) {
            DWORD code = 0;
            GetExitCodeProcess(program.process(), &code);
            ADD_FAILURE() << "the program ended before its window showed, exit code 0x" << std::hex << code;
            return nullptr;
        }
        Sleep(100);
    }
    ADD_FAILURE() << "no window \"" << title << "\" within 60 s";
    return nullptr;
}

// The control's own text: asked by message, since GetWindowText does not ask
// a window of another process.
std::string ControlText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length)) return "(no answer)";
    std::string text(length + 1, '\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             10000, &got)) {
        return "(no answer)";
    }
    text.resize(std::min<std::size_t>(got, length));
    return text;
}

std::string WithWindowsLineEnds(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const std::uint8_t byte : bytes) {
        if (byte == '\n') out += '\r';
        out += static_cast<char>(byte);
    }
    return out;
}

// Starting the installed programs proves that the DLLs beside them are the
// ones that they need.
TEST(InstalledProduct, ProgramsStartFromTheInstallFolder) {
    ASSERT_NO_FATAL_FAILURE(InstallProduct());
    const std::vector<PackageEntry> entries = CarriedEntries();
    ASSERT_EQ(ExpectedNames().size(), entries.size());
    const std::string update_log = WithWindowsLineEnds(entries[EntryIndex("UpdateLog.txt")].Content);

    const struct Case {
        const char* program;
        const char* title;
        const std::string* edit_text;  // the text of its edit control, if it has one
    } cases[] = {
        {"Pemrix.exe", "Pemrix", nullptr},
        {"PemrixUpdate.exe", "Pemrix Update", &update_log},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const StartedProgram program(std::string(kInstallFolder) + "\\" + c.program);
        ASSERT_TRUE(program.started()) << "CreateProcess failed, error " << program.start_error();
        HWND window = WaitForWindow(program, c.title);
        if (window == nullptr) continue;
        if (c.edit_text != nullptr) {
            HWND edit = FindWindowExA(window, nullptr, "Edit", nullptr);
            ASSERT_NE(nullptr, edit);
            EXPECT_EQ(*c.edit_text, ControlText(edit));
        }
    }
}

}  // namespace
}  // namespace pemrix
