#include "package/file_package.h"

#include <optional>

#include "win/directory_search.h"
#include "win/fatal_error.h"
#include "win/file_io.h"

#include <windows.h>

namespace pemrix {

struct FilePackage::FolderImport {
    // The folder text of the outermost call.
    std::string root;
    // The package's revision as the import itself last left it.
    std::uint64_t revision;
    // Set once a handler has changed the package: every level then stops.
    bool stopped = false;
};

bool FilePackage::AddFolder(std::string& folder, std::string* name) {
    return win::FatalOnOutOfMemory([&] {
        FolderImport import{folder, revision_};
        return ImportFolderLevel(folder, name, import);
    });
}

bool FilePackage::ImportFolderLevel(std::string& folder, std::string* name, FolderImport& import) {
    if (folder.empty() || GetCount() <= 0) return false;
    if (folder.back() != '\\') folder += '\\';
    // A copy: the name output may be the caller's folder variable itself.
    const std::string path = folder;
    // Every folder path of one import begins with the root. Only that
    // occurrence goes: the root text may recur in a sub-folder's name.
    const std::string& root = import.root;
    const std::string below = path.starts_with(root) ? path.substr(root.size()) : path;
    const std::string pattern = path + "*.*";

    // The files already added stay when a handler changes the package; the
    // import adds nothing more after that.
    const auto process_messages = [&] {
        ProcessMessages();
        if (revision_ != import.revision) import.stopped = true;
        return !import.stopped;
    };

    win::DirectorySearch search;
    for (std::string sub = search.Start(pattern, FILE_ATTRIBUTE_DIRECTORY); !sub.empty();) {
        if (sub != "." && sub != "..") {
            std::string sub_folder = path + sub;
            ImportFolderLevel(sub_folder, name, import);
            if (import.stopped) return false;
        }
        sub = search.Next(FILE_ATTRIBUTE_DIRECTORY);
        if (!process_messages()) return false;
    }
    for (std::string file = search.Start(pattern); !file.empty();) {
        const std::string entry_name = below + file;
        if (name) *name = entry_name;
        {
            const Bytes data = win::ReadWholeFile(path + file);
            // Refuses empty data: empty, unreadable and locked files add nothing.
            AddEntry(std::nullopt, entry_name, data);
            import.revision = revision_;
        }
        file = search.Next();
        if (!process_messages()) return false;
    }
    search.Close();
    return true;
}

}  // namespace pemrix
