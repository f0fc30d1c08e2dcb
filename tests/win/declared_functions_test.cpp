/*
 * Tests the declared-function table. An entry is bound by name from its library on its first call
 * and keeps that address. A test function can be swapped in, and resetting the entry to null makes
 * it bind by name again. The tests share the table's state and rely on running in the order
 * written: the first expects PathIsDirectoryA unbound, and the second reads the address the first
 * one bound.
 */
#include <gtest/gtest.h>

#include "win/declared_functions.h"
#include "win/system_library.h"

namespace pemrix::win {
namespace {

TEST(DeclaredFunctions, BoundByNameOnFirstCallAndKept) {
    EXPECT_FALSE(IsBound(DeclaredFunction::PathIsDirectoryA));
    EXPECT_TRUE(declared::PathIsDirectoryA("C:\\windows"));
    ASSERT_TRUE(IsBound(DeclaredFunction::PathIsDirectoryA));
    const FARPROC first = BoundAddress(DeclaredFunction::PathIsDirectoryA);
    EXPECT_FALSE(declared::PathIsDirectoryA("C:\\no such folder"));
    EXPECT_EQ(first, BoundAddress(DeclaredFunction::PathIsDirectoryA));
    const HMODULE shlwapi = LoadSystemLibrary("shlwapi.dll");
    ASSERT_NE(nullptr, shlwapi);
    // The bound address must equal what GetProcAddress returns for shlwapi.dll loaded through
    // LoadSystemLibrary.
    EXPECT_EQ(reinterpret_cast<FARPROC>(GetProcAddress(shlwapi, "PathIsDirectoryA")), first);
    FreeLibrary(shlwapi);
}

BOOL WINAPI EveryPathIsAFolder(LPCSTR) { return TRUE; }

TEST(DeclaredFunctions, AReplacedBindingIsCalledUntilReplacedAgain) {
    const FARPROC windows = BoundAddress(DeclaredFunction::PathIsDirectoryA);
    // Goes through void* to turn the function pointer into a FARPROC.
    const FARPROC stand_in = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&EveryPathIsAFolder));
    EXPECT_EQ(windows, ReplaceBinding(DeclaredFunction::PathIsDirectoryA, stand_in));
    EXPECT_TRUE(declared::PathIsDirectoryA("C:\\no such folder"));
    EXPECT_EQ(stand_in, ReplaceBinding(DeclaredFunction::PathIsDirectoryA, nullptr));
    EXPECT_FALSE(IsBound(DeclaredFunction::PathIsDirectoryA));
    EXPECT_FALSE(declared::PathIsDirectoryA("C:\\no such folder")) << "bound by name again";
    EXPECT_EQ(windows, BoundAddress(DeclaredFunction::PathIsDirectoryA));
    // Count is one past the last entry, so it and -1 are out of range: replacing gives nullptr and
    // neither reports bound.
    EXPECT_EQ(nullptr, ReplaceBinding(DeclaredFunction::Count, stand_in)) << "no such entry";
    EXPECT_FALSE(IsBound(DeclaredFunction::Count)) << "no such entry";
    EXPECT_FALSE(IsBound(static_cast<DeclaredFunction>(-1))) << "no such entry";
}

TEST(DeclaredFunctions, EveryEntryOfTheTableBinds) {
    // Shell32's SHGetSpecialFolderPathA is declared without a library file.
    for (int i = 0; i < static_cast<int>(DeclaredFunction::Count); ++i) {
        SCOPED_TRACE(i);
        // BoundAddress binds an entry that is not yet bound, so a null address means that entry's
        // name or library was not found.
        EXPECT_NE(nullptr, BoundAddress(static_cast<DeclaredFunction>(i)));
    }
}

}  // namespace
}  // namespace pemrix::win
