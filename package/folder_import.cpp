#include "package/file_package.h"

#include <optional>

#include "win/directory_search.h"
#include "win/file_io.h"

#include <windows.h>

namespace pemrix {

bool FilePackage::AddFolder(std::string& folder, std::string* name) {
    const std::string root = folder;
    return ImportFolderLevel(folder, name, root);
}

bool FilePackage::ImportFolderLevel(std::string& folder, std::string* name, const std::string& root) {
    if (folder.empty() || GetCount() <= 0) return false;
    if (folder.back() != '\\') folder += '\\';
    // A copy: the name output may be the caller's folder variable itself.
    const std::string path = folder;
    // Every folder path of one import begins with the root. Only that
    // occurrence goes: the root text may recur in a sub-folder's name.
    const std::string below = path.starts_with(root) ? path.substr(root.size()) : path;
    const std::string pattern = path + "*.*";

    win::DirectorySearch search;
    for (std::string sub = search.Start(pattern, FILE_ATTRIBUTE_DIRECTORY); !sub.empty();) {
        if (sub != "." && sub != "..") {
            std::string sub_folder = path + sub;
            ImportFolderLevel(sub_folder, name, root);
        }
        sub = search.Next(FILE_ATTRIBUTE_DIRECTORY);
        ProcessMessages();
    }
    for (std::string file = search.Start(pattern); !file.empty();) {
        const std::string entry_name = below + file;
        if (name) *name = entry_name;
        {
            const Bytes data = win::ReadWholeFile(path + file);
            // Refuses empty data: empty, unreadable and locked files add nothing.
            AddEntry(std::nullopt, entry_name, data);
        }
        file = search.Next();
        ProcessMessages();
    }
    search.Close();
    return true;
}

}  // namespace pemrix
