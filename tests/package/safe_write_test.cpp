// The whole-file write replaces a file only once the new content is wholly
// on disk: it writes a temporary file beside the old one and renames it over
// that, while a file that does not exist yet is written in place under its
// final name and removed again when the write fails. Writes that fail
// part-way (through the write seam of win/file_io.h), targets held open
// elsewhere and paths that name no file all leave the old file as it was and
// no temporary file behind, for the write itself, for ExtractAll and for
// SaveToFile.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "package/file_package.h"
#include "package/writer.h"
#include "win/file_io.h"
#include "tests/support/package_bytes.h"
#include "tests/support/win_files.h"

namespace pemrix {
namespace {

using test::Data;
using test::Entry;
using test::FileBytes;
using test::IsFile;
using test::IsFolder;
using test::Join;
using test::ListTree;
using test::PutFile;
using test::RunningUnderWine;

const std::string kFolder = "D:\\Pemrix";

// How the injected write behaves: the first `pass` bytes of all that is
// written go to the real write; the call that reaches that limit reports
// `report_ok` with `written` set to what it really wrote, and so does every
// call after it.
struct WriteFault {
    const char* label;
    std::uint32_t pass;
    bool report_ok;
};

// Puts `write` in place of the file write while it lives.
class ScopedWriteFunction {
public:
    explicit ScopedWriteFunction(win::FileWriteFunction write) : previous_(win::ReplaceFileWriteFunction(write)) {}
    ScopedWriteFunction(const ScopedWriteFunction&) = delete;
    ScopedWriteFunction& operator=(const ScopedWriteFunction&) = delete;
    ~ScopedWriteFunction() { win::ReplaceFileWriteFunction(previous_); }

private:
    win::FileWriteFunction previous_;
};

class FaultyWrite : ScopedWriteFunction {
public:
    explicit FaultyWrite(const WriteFault& fault) : ScopedWriteFunction(&Write) {
        fault_ = fault;
        calls_ = 0;
        passed_ = 0;
    }

    static int calls() { return calls_; }

private:
    static bool Write(void* file, const std::uint8_t* data, std::uint32_t size, std::uint32_t& written) {
        ++calls_;
        written = 0;
        const std::uint32_t part = std::min(size, fault_.pass - passed_);
        if (part > 0 && !win::WriteToFile(file, data, part, written)) return false;
        passed_ += written;
        if (part == size && passed_ < fault_.pass) return true;
        return fault_.report_ok;
    }

    static inline WriteFault fault_{};
    static inline int calls_ = 0;
    static inline std::uint32_t passed_ = 0;
};

// Records the size of every write and passes it on to the real write.
class RecordedWrite : ScopedWriteFunction {
public:
    RecordedWrite() : ScopedWriteFunction(&Write) { sizes_.clear(); }

    static const std::vector<std::uint32_t>& sizes() { return sizes_; }

private:
    static bool Write(void* file, const std::uint8_t* data, std::uint32_t size, std::uint32_t& written) {
        sizes_.push_back(size);
        return win::WriteToFile(file, data, size, written);
    }

    static inline std::vector<std::uint32_t> sizes_;
};

const WriteFault kFaults[] = {
    {"fails before writing", 0, false},
    {"fails after part of the data", 3, false},
    {"succeeds with a short count", 3, true},  // a full disk: WriteFile is true, fewer bytes written
    {"fails after all but one byte", 15, false},
};

class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override {
        test::RemoveTree(kFolder);
        ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr)) << "drive D: must be writable, error "
                                                                 << GetLastError();
    }
    void TearDown() override { test::RemoveTree(kFolder); }
};

TEST_F(SafeWrite, WritesCreatesAndReplacesLeavingNoOtherFile) {
    const struct Case {
        const char* label;
        const char* before;  // nullptr: no file yet
        std::string data;
    } cases[] = {
        {"new file", nullptr, "new content"},
        {"new empty file", nullptr, ""},
        {"longer replaces shorter", "old", "a longer new content"},
        {"shorter replaces longer", "a long old content", "new"},
        {"empty replaces content", "old content", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = kFolder + "\\target.bin";
        DeleteFileA(path.c_str());
        if (c.before) {
            ASSERT_TRUE(PutFile(path, c.before));
        }
        EXPECT_TRUE(win::WriteWholeFile(path, Data(c.data)));
        EXPECT_TRUE(IsFile(path));
        EXPECT_EQ(Data(c.data), FileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"target.bin"}, ListTree(kFolder)) << Join(ListTree(kFolder));
    }
}

TEST_F(SafeWrite, AFailedWriteKeepsTheOldFileAndRemovesTheNewOne) {
    const std::string path = kFolder + "\\target.bin";
    const Bytes data = Data("sixteen bytes!!!");
    for (const WriteFault& fault : kFaults) {
        SCOPED_TRACE(fault.label);
        ASSERT_TRUE(PutFile(path, "previous content"));
        {
            FaultyWrite faulty(fault);
            EXPECT_FALSE(win::WriteWholeFile(path, data));
            EXPECT_EQ(1, FaultyWrite::calls()) << "the data goes in one write";
        }
        EXPECT_EQ(Data("previous content"), FileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"target.bin"}, ListTree(kFolder)) << Join(ListTree(kFolder));

        // With no file before, a failed write leaves none.
        DeleteFileA(path.c_str());
        {
            FaultyWrite faulty(fault);
            EXPECT_FALSE(win::WriteWholeFile(path, data));
        }
        EXPECT_FALSE(IsFile(path));
        EXPECT_TRUE(ListTree(kFolder).empty()) << Join(ListTree(kFolder));
    }
}

// No two of its 64 KiB stretches alike, so that a part written out of place
// or twice shows.
Bytes PatternedContent(std::size_t size) {
    Bytes content(size);
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i % 251);
    return content;
}

TEST_F(SafeWrite, AContentOverSixtyFourKiBGoesInPiecesOfThatSize) {
    constexpr std::uint32_t kPiece = 64 * 1024;
    const struct Case {
        std::uint32_t size;
        std::vector<std::uint32_t> pieces;
    } cases[] = {
        {100, {100}},
        {kPiece, {kPiece}},
        {kPiece + 1, {kPiece, 1}},
        {2 * kPiece + 100, {kPiece, kPiece, 100}},
    };
    const std::string path = kFolder + "\\pieces.bin";
    for (const Case& c : cases) {
        const Bytes content = PatternedContent(c.size);
        for (const char* before : {static_cast<const char*>(nullptr), "previous content"}) {
            SCOPED_TRACE(std::to_string(c.size) + (before ? " bytes over a file" : " bytes to a new file"));
            DeleteFileA(path.c_str());
            if (before) {
                ASSERT_TRUE(PutFile(path, before));
            }
            {
                RecordedWrite recorded;
                EXPECT_TRUE(win::WriteWholeFile(path, content));
                EXPECT_EQ(c.pieces, RecordedWrite::sizes());
            }
            EXPECT_TRUE(content == FileBytes(path));
        }
    }
}

TEST_F(SafeWrite, ALargeContentIsWrittenWholeOrNotAtAll) {
    const std::string path = kFolder + "\\large.bin";
    const Bytes content = PatternedContent(2 * 65536 + 5);
    EXPECT_TRUE(win::WriteWholeFile(path, content));
    EXPECT_TRUE(content == FileBytes(path)) << "a new file of " << content.size() << " bytes";
    ASSERT_TRUE(PutFile(path, "previous content"));
    EXPECT_TRUE(win::WriteWholeFile(path, content));
    EXPECT_TRUE(content == FileBytes(path)) << "a replaced file of " << content.size() << " bytes";

    const std::uint32_t size = static_cast<std::uint32_t>(content.size());
    const WriteFault faults[] = {
        {"fails before writing", 0, false},
        {"fails after the first 64 KiB", 65536, false},
        {"fails in the middle", size / 2, false},
        {"succeeds with a short count near the end", size - 3, true},
        {"fails after all but one byte", size - 1, false},
    };
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(fault.label);
        ASSERT_TRUE(PutFile(path, "previous content"));
        {
            FaultyWrite faulty(fault);
            EXPECT_FALSE(win::WriteWholeFile(path, content));
        }
        EXPECT_EQ(Data("previous content"), FileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"large.bin"}, ListTree(kFolder)) << Join(ListTree(kFolder));

        DeleteFileA(path.c_str());
        {
            FaultyWrite faulty(fault);
            EXPECT_FALSE(win::WriteWholeFile(path, content));
        }
        EXPECT_TRUE(ListTree(kFolder).empty()) << Join(ListTree(kFolder));
    }
}

TEST_F(SafeWrite, TargetsThatCannotBeReplacedStayAsTheyWere) {
    // Held open elsewhere without sharing: neither read nor written.
    const std::string held_path = kFolder + "\\held.dll";
    ASSERT_TRUE(PutFile(held_path, "in use"));
    HANDLE held = CreateFileA(held_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << GetLastError();
    EXPECT_FALSE(win::WriteWholeFile(held_path, Data("new")));
    CloseHandle(held);
    EXPECT_EQ(Data("in use"), FileBytes(held_path));

    // A folder of that name.
    const std::string folder_path = kFolder + "\\sub";
    ASSERT_TRUE(CreateDirectoryA(folder_path.c_str(), nullptr));
    ASSERT_TRUE(PutFile(folder_path + "\\inner.txt", "inner"));
    EXPECT_FALSE(win::WriteWholeFile(folder_path, Data("new")));
    EXPECT_TRUE(IsFolder(folder_path));
    EXPECT_EQ(Data("inner"), FileBytes(folder_path + "\\inner.txt"));

    // A read-only file.
    const std::string read_only_path = kFolder + "\\read-only.txt";
    ASSERT_TRUE(PutFile(read_only_path, "keep"));
    ASSERT_TRUE(SetFileAttributesA(read_only_path.c_str(), FILE_ATTRIBUTE_READONLY));
    if (RunningUnderWine()) {
        // Wine gap: its rename replaces a read-only file, which Windows refuses.
        EXPECT_TRUE(win::WriteWholeFile(read_only_path, Data("new")));
        EXPECT_EQ(Data("new"), FileBytes(read_only_path));
    } else {
        EXPECT_FALSE(win::WriteWholeFile(read_only_path, Data("new")));
        EXPECT_EQ(Data("keep"), FileBytes(read_only_path));
    }
    SetFileAttributesA(read_only_path.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::vector<std::string> expected = {"held.dll", "read-only.txt", "sub\\", "sub\\inner.txt"};
    EXPECT_EQ(expected, ListTree(kFolder)) << Join(ListTree(kFolder));
}

// Near the length limit of the ANSI file functions, a file that can be
// written new can be replaced too, although the temporary file's name may be
// longer than the file's own. Past the limit (Windows refuses the new file
// there; Wine only past 260 characters) the two still agree.
TEST_F(SafeWrite, AFileIsReplacedWhereverItCanBeWrittenNew) {
    const struct Row {
        std::size_t length;  // of the file's full path
        std::string name;    // "" for a name that fills the path below a folder of 210 characters
    } rows[] = {
        {240, ""}, {250, ""}, {254, ""}, {258, ""}, {259, ""}, {260, ""}, {300, ""},
        // A short name deep down: the temporary's path is past the limit
        // while the file's own is within it.
        {250, "a.txt"}, {259, "a.txt"},
    };
    for (const Row& row : rows) {
        const std::size_t name_length = row.name.empty() ? row.length - 211 : row.name.size();
        const std::string folder = kFolder + "\\" + std::string(row.length - name_length - kFolder.size() - 2, 'f');
        const std::string path = folder + "\\" + (row.name.empty() ? std::string(name_length, 'n') : row.name);
        ASSERT_EQ(row.length, path.size());
        SCOPED_TRACE(std::to_string(row.length) + " characters, a name of " + std::to_string(name_length));
        // Windows' ANSI functions make no folder of 248 characters or more.
        const std::wstring verbatim_folder = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
        ASSERT_TRUE(CreateDirectoryW(verbatim_folder.c_str(), nullptr)) << GetLastError();
        const bool made = win::WriteWholeFile(path, Data("first"));
        const DWORD made_error = GetLastError();
        if (row.length < MAX_PATH) {
            EXPECT_TRUE(made) << "error " << made_error;
        }
        EXPECT_EQ(made, win::WriteWholeFile(path, Data("second"))) << "replaced, error " << GetLastError();
        const std::vector<std::string> tree = ListTree(folder);
        if (made) {
            EXPECT_EQ(Data("second"), FileBytes(path));
            EXPECT_EQ(std::vector<std::string>{path.substr(folder.size() + 1)}, tree) << Join(tree);
        } else {
            EXPECT_EQ(std::vector<std::string>{}, tree) << Join(tree);
        }
        test::RemoveTree(folder);
    }
}

TEST_F(SafeWrite, PathsThatNameNoFileCreateNothing) {
    const char* const paths[] = {
        "",
        "D:\\Pemrix\\",
        "D:\\Pemrix/",
        "D:\\Pemrix\\missing\\x.txt",  // the write creates no folder
        "D:\\Pemrix\\bad<name>.txt",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(win::WriteWholeFile(path, Data("x")));
        EXPECT_TRUE(ListTree(kFolder).empty()) << Join(ListTree(kFolder));
    }
}

TEST_F(SafeWrite, ExtractAllKeepsEveryOldFileAWriteFailsOn) {
    const struct Target {
        const char* name;
        const char* before;
    } targets[] = {{"a.txt", "old a"}, {"TTF\\b.ttf", "old b"}, {"c.exe", nullptr}};
    FilePackage package;
    package.LoadFromBytes(BuildPackage({Entry(u"a.txt", "new content of a"), Entry(u"TTF\\b.ttf", "new b"),
                                        Entry(u"c.exe", "new c")},
                                       {}));
    for (const WriteFault& fault : kFaults) {
        SCOPED_TRACE(fault.label);
        test::RemoveTree(kFolder);
        ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((kFolder + "\\TTF").c_str(), nullptr));
        for (const Target& t : targets) {
            if (t.before) {
                ASSERT_TRUE(PutFile(kFolder + "\\" + t.name, t.before));
            }
        }
        std::int32_t index = 0;
        ExtractFailure failure;
        {
            FaultyWrite faulty(fault);
            EXPECT_FALSE(package.ExtractAll(kFolder, &index, nullptr, &failure));
            EXPECT_EQ(3, FaultyWrite::calls()) << "every entry is still attempted";
        }
        EXPECT_EQ(3, index);
        EXPECT_EQ(1, failure.index);
        EXPECT_EQ(kFolder + "\\a.txt", failure.path);
        // The injected write fails without a reason of its own; one that
        // says it wrote less ran out of room.
        EXPECT_EQ(static_cast<std::uint32_t>(fault.report_ok ? ERROR_DISK_FULL : ERROR_WRITE_FAULT), failure.error);
        for (const Target& t : targets) {
            SCOPED_TRACE(t.name);
            if (t.before) {
                EXPECT_EQ(Data(t.before), FileBytes(kFolder + "\\" + t.name));
            } else {
                EXPECT_FALSE(IsFile(kFolder + "\\" + t.name));
            }
        }
        const std::vector<std::string> expected = {"TTF\\", "TTF\\b.ttf", "a.txt"};
        EXPECT_EQ(expected, ListTree(kFolder)) << Join(ListTree(kFolder));
    }
}

TEST_F(SafeWrite, SaveToFileKeepsThePreviousPackageWhenTheWriteFails) {
    const std::string path = kFolder + "\\saved\\p.pkg";
    const std::vector<PackageEntry> previous = {Entry(u"old.txt", "the user's previous package")};
    const std::vector<PackageEntry> next = {Entry(u"TTF\\a.ttf", "font"), Entry(u"Pemrix.exe", "MZ program")};
    FilePackage package;
    package.LoadFromBytes(BuildPackage(previous, {}));
    ASSERT_TRUE(package.SaveToFile(path));
    ASSERT_EQ(BuildPackage(previous, {}), FileBytes(path));

    package.LoadFromBytes(BuildPackage(next, {}));
    for (const WriteFault& fault : kFaults) {
        SCOPED_TRACE(fault.label);
        {
            FaultyWrite faulty(fault);
            EXPECT_FALSE(package.SaveToFile(path));
        }
        EXPECT_EQ(BuildPackage(previous, {}), FileBytes(path));
        const std::vector<std::string> expected = {"saved\\", "saved\\p.pkg"};
        EXPECT_EQ(expected, ListTree(kFolder)) << Join(ListTree(kFolder));

        FilePackage reread;
        reread.LoadFromFile(path);
        std::vector<PackageEntry> entries;
        reread.GetEntries(entries);
        EXPECT_EQ(previous, entries);
    }

    // A save cut short to a new path leaves no package there at all.
    {
        FaultyWrite faulty(kFaults[1]);
        EXPECT_FALSE(package.SaveToFile(kFolder + "\\saved\\other.pkg"));
    }
    EXPECT_FALSE(IsFile(kFolder + "\\saved\\other.pkg"));

    ASSERT_TRUE(package.SaveToFile(path));
    EXPECT_EQ(BuildPackage(next, {}), FileBytes(path));
    const std::vector<std::string> expected = {"saved\\", "saved\\p.pkg"};
    EXPECT_EQ(expected, ListTree(kFolder)) << Join(ListTree(kFolder));
}

}  // namespace
}  // namespace pemrix
