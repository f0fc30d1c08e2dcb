// A program that uses the package container alone: it builds a package,
// saves it, loads it back, looks an entry up and extracts it. Every Windows
// build links it and checks its imports: the container needs no GDI, GDI+ or
// common controls. Run by the tests; exit code 0 when every step worked.
//
//   package_alone FOLDER

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "package/file_package.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: package_alone FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const char text[] = "Pemrix";
    const std::vector<std::uint8_t> content(text, text + std::strlen(text));

    pemrix::FilePackage made([] {});
    if (!made.CreateEmpty() || !made.AddEntry(std::nullopt, "TTF\\a.txt", content) ||
        !made.SaveToFile(folder + "\\made.pkg")) {
        std::fprintf(stderr, "package_alone: could not make the package\n");
        return 1;
    }
    pemrix::FilePackage loaded([] {});
    loaded.LoadFromFile(folder + "\\made.pkg");
    if (loaded.GetCount() != 2 || loaded.GetDataByName("TTF\\a.txt") != content ||
        loaded.BuildBytes() != made.BuildBytes() || !loaded.ExtractAll(folder + "\\out")) {
        std::fprintf(stderr, "package_alone: the package did not read back\n");
        return 1;
    }
    return 0;
}
