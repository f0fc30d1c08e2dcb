// packtool: makes a package with the project's own writer, at build time.
//
//   packtool build LISTING OUTPUT
//     LISTING holds one entry per line, in entry order: the entry name
//     (UTF-8), a tab, the path of the file that becomes its content. The
//     package is read back before it is written, and OUTPUT is replaced only
//     when every entry comes back exactly as given.
//
//   packtool contains FILE PACKAGE MAX_EXTRA
//     Succeeds when FILE holds the bytes of PACKAGE whole, in one piece, and is
//     at most MAX_EXTRA bytes larger than PACKAGE.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "package/package_entry.h"
#include "package/reader.h"
#include "package/writer.h"

namespace {

using pemrix::Bytes;
using pemrix::PackageEntry;

// Opens at the end so tellg gives the size, then seeks back and reads everything in one call. It
// gives nothing when the file cannot be opened, the size is unknown or the read comes up short,
// and an empty file gives an empty buffer.
std::optional<Bytes> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

// Appends the low 16 bits of `unit`, low byte first, so 0x20AC becomes the bytes AC 20. Every
// caller passes a value below 0x10000.
void AppendUnit(Bytes& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// The UTF-16LE units of a UTF-8 name and the zero unit; nothing for text that
// is not well-formed UTF-8.
std::optional<Bytes> EntryNameOf(const std::string& utf8) {
    Bytes out;
    // Each pass decodes one character from its lead byte and moves `i` past it. For "é" (C3 A9)
    // the lead gives extra 1 and code 0x03, and the next byte adds 0x29 to make 0xE9, so the units
    // E9 00 are appended.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        // Leads C0 and C1 could only begin overlong two-byte forms, so they fall to the last
        // branch together with stray continuation bytes and bytes above F4.
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Counts the bytes left after the lead. `i` is below the size, so the subtraction cannot
        // wrap, and a name cut off in the middle of a character fails.
        if (utf8.size() - i - 1 < extra) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // Two-byte forms need no check because their leads start at C2. A lead of F4 can still
        // reach past 0x10FFFF, and three-byte forms can encode surrogates, so the next line
        // rejects both.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 after 0x10000 is taken away. Its top ten bits give D83D and
            // its low ten bits give DE00.
            AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
        i += extra + 1;
    }
    // The zero unit ends the name, so every result is at least two bytes long.
    AppendUnit(out, 0);
    return out;
}

bool WriteReplacing(const std::string& path, const Bytes& bytes) {
    // The package is written to a sibling file first and then renamed over `path`, which
    // std::filesystem::rename replaces. An earlier OUTPUT therefore stays whole until the new one
    // is complete.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing reports a failed write. Leaving the block closes the file before the rename.
        if (!file.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

int Build(const std::string& listing_path, const std::string& output_path) {
    std::ifstream listing(listing_path);
    if (!listing) {
        std::fprintf(stderr, "packtool: cannot read the listing %s\n", listing_path.c_str());
        return 1;
    }

    std::vector<PackageEntry> entries;
    std::uint64_t total = 0;
    std::string line;
    // The count includes blank lines, so each message points at the line as it stands in the
    // listing.
    for (int line_number = 1; std::getline(listing, line); ++line_number) {
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        // Rejects a line with no tab, an empty name or an empty path. Only the first tab splits
        // the line, so any later tab stays in the path.
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
            std::fprintf(stderr, "packtool: %s:%d: expected NAME<tab>PATH\n", listing_path.c_str(), line_number);
            return 1;
        }
        const std::string name = line.substr(0, tab);
        const std::string path = line.substr(tab + 1);
        std::optional<Bytes> name_bytes = EntryNameOf(name);
        if (!name_bytes) {
            std::fprintf(stderr, "packtool: %s:%d: the name is not UTF-8\n", listing_path.c_str(), line_number);
            return 1;
        }
        std::optional<Bytes> content = ReadFile(path);
        if (!content) {
            std::fprintf(stderr, "packtool: cannot read %s\n", path.c_str());
            return 1;
        }
        // Offsets and lengths are 32-bit fields.
        total += content->size();
        // Each length must fit the signed 32-bit field, and the running total must fit the
        // unsigned one. Two 1.5 GiB files pass one by one, but a third lifts the total past 4 GiB
        // - 1 and fails.
        if (content->size() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
            total > std::numeric_limits<std::uint32_t>::max()) {
            std::fprintf(stderr, "packtool: %s does not fit in a package\n", path.c_str());
            return 1;
        }
        const auto length = static_cast<std::int32_t>(content->size());
        // Each entry holds the name units, the content length and the content. The moved-from
        // optionals are not read again.
        entries.push_back(PackageEntry{std::move(*name_bytes), length, std::move(*content)});
    }
    // A listing made only of blank lines ends here.
    if (entries.empty()) {
        std::fprintf(stderr, "packtool: %s names no entry\n", listing_path.c_str());
        return 1;
    }

    // The package is parsed back in memory before anything touches OUTPUT.
    const Bytes package = pemrix::BuildPackage(entries, {});
    std::vector<PackageEntry> read_back;
    // A different count means entries were lost or gained while writing or parsing.
    if (!pemrix::ParsePackage(package, read_back, {}) || read_back.size() != entries.size()) {
        std::fprintf(stderr, "packtool: the package does not read back\n");
        return 1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!(read_back[i] == entries[i])) {
            // A name that breaks the end-of-name rule is written but read wrongly.
            std::fprintf(stderr, "packtool: entry %zu does not read back as written; check its name\n", i + 1);
            return 1;
        }
    }

    // Reached only when every entry matched, so OUTPUT is never replaced by a package that reads
    // back differently.
    if (!WriteReplacing(output_path, package)) {
        std::fprintf(stderr, "packtool: cannot write %s\n", output_path.c_str());
        return 1;
    }
    return 0;
}

int Contains(const std::string& file_path, const std::string& package_path, const std::string& max_extra_text) {
    const std::optional<Bytes> file = ReadFile(file_path);
    const std::optional<Bytes> package = ReadFile(package_path);
    // An empty package is refused too, because std::search with an empty pattern matches at offset
    // 0 of any file.
    if (!file || !package || package->empty()) {
        std::fprintf(stderr, "packtool: cannot read %s or %s\n", file_path.c_str(), package_path.c_str());
        return 1;
    }
    std::uint64_t max_extra = 0;
    try {
        // std::stoull throws when the text starts with no number or the value exceeds unsigned
        // long long. Either case ends with exit code 1.
        max_extra = std::stoull(max_extra_text);
    } catch (const std::exception&) {
        std::fprintf(stderr, "packtool: MAX_EXTRA must be a number of bytes\n");
        return 1;
    }

    // Finds the first place where the whole package appears as one contiguous run of bytes.
    const auto found = std::search(file->begin(), file->end(),
                                   std::boyer_moore_horspool_searcher(package->begin(), package->end()));
    if (found == file->end()) {
        std::fprintf(stderr, "packtool: %s does not hold the package %s whole\n", file_path.c_str(),
                     package_path.c_str());
        return 1;
    }
    // A match means the file is at least as large as the package, so this cannot wrap. A 1000-byte
    // file holding a 900-byte package has 100 extra bytes and fails against a MAX_EXTRA of 64.
    const std::uint64_t extra = file->size() - package->size();
    if (extra > max_extra) {
        std::fprintf(stderr, "packtool: %s is %llu bytes larger than the package; at most %llu expected\n",
                     file_path.c_str(), static_cast<unsigned long long>(extra),
                     static_cast<unsigned long long>(max_extra));
        return 1;
    }
    std::printf("packtool: %s holds the %llu-byte package at offset %lld, %llu bytes in all\n", file_path.c_str(),
                static_cast<unsigned long long>(package->size()), static_cast<long long>(found - file->begin()),
                static_cast<unsigned long long>(file->size()));
    return 0;
}

}  // namespace

// Exit codes are 0 on success, 1 when a command fails and 2 when the arguments match neither form.
int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
        if (args.size() == 4 && args[0] == "contains") return Contains(args[1], args[2], args[3]);
        std::fprintf(stderr,
                     "usage: packtool build LISTING OUTPUT\n"
                     "       packtool contains FILE PACKAGE MAX_EXTRA\n");
        return 2;
    } catch (const std::exception& error) {
        // Exceptions thrown inside either command, such as a failed allocation, end here as exit
        // code 1 instead of leaving main unhandled.
        std::fprintf(stderr, "packtool: %s\n", error.what());
        return 1;
    }
}
