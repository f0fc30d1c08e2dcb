/*
 * Tests FileExists and RemoveFile on a D:\Files tree that the fixture rebuilds before each test
 * and removes after it. The tests are skipped when drive D: is missing. One file name holds a
 * two-byte character whose trail byte is a backslash, so a path split at every backslash byte
 * would name a different file.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "win/file_system.h"
#include "tests/support/test_desktop.h"
#include "tests/support/win_files.h"

namespace pemrix::win {
namespace {

class FileSystemOnDriveD : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so nothing is created or checked.
        if (!test::DriveDExists()) GTEST_SKIP() << "no drive D: in this run";
        test::RemoveTree("D:\\Files");
        ASSERT_TRUE(CreateDirectoryA("D:\\Files", nullptr));
        ASSERT_TRUE(CreateDirectoryA("D:\\Files\\folder", nullptr));
        ASSERT_TRUE(test::PutFile("D:\\Files\\file.txt", "x"));
        ASSERT_TRUE(test::PutFile("D:\\Files\\\x95\\.txt", "x"));
    }
    void TearDown() override { test::RemoveTree("D:\\Files"); }
};

TEST_F(FileSystemOnDriveD, FileExistsOnlyForFiles) {
    const struct Case {
        const char* path;
        bool expected;
    } cases[] = {
        {"D:\\Files\\file.txt", true},
        {"D:\\Files\\FILE.TXT", true},
        {"D:\\Files\\\x95\\.txt", true},
        {"D:\\Files\\folder", false},
        {"D:\\Files\\missing.txt", false},
        {"D:\\Files\\missing\\file.txt", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, FileExists(c.path));
    }
}

TEST_F(FileSystemOnDriveD, RemoveFileDeletesFilesOnly) {
    EXPECT_TRUE(RemoveFile("D:\\Files\\file.txt"));
    EXPECT_FALSE(test::IsFile("D:\\Files\\file.txt"));
    // The file is already gone, so a second removal fails.
    EXPECT_FALSE(RemoveFile("D:\\Files\\file.txt")) << "a second time";
    EXPECT_TRUE(RemoveFile("D:\\Files\\\x95\\.txt"));
    EXPECT_FALSE(test::IsFile("D:\\Files\\\x95\\.txt"));
    // A folder is not removed and still exists afterwards.
    EXPECT_FALSE(RemoveFile("D:\\Files\\folder"));
    EXPECT_TRUE(test::IsFolder("D:\\Files\\folder"));
}

}  // namespace
}  // namespace pemrix::win
