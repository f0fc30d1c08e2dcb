#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "package/entry_name.h"
#include "package/package_entry.h"

namespace pemrix {

// The first entry of an extraction whose file could not be written.
struct ExtractFailure {
    std::int32_t index = 0;   // its 1-based position; 0 when no write failed
    std::string path;         // the path it was written to
    std::uint32_t error = 0;  // Windows' error code for the failed write
};

// A package held in memory: an ordered list of named files. Positions are
// 1-based; failures show in results (false, -1, "" or no bytes), never as
// exceptions or messages. A failed allocation ends the program through the
// fatal error, except where a parse can refuse instead.
//
// The long operations process the pending messages as they go. A handler
// that changes the package meanwhile makes the interrupted operation stop at
// once with its refusal (false, -1, "" or no bytes); what it had done up to
// then stays, and it touches the entries no further. A handler must not
// destroy the package meanwhile: nothing guards against that, and the
// operation would go on in a package that no longer exists.
//
// The operations stay in the order of the package's operation table, which
// puts the destructor first and the copy second.
class FilePackage {
public:
    // A package with no entries whose long loops process the pending window
    // messages of the calling thread.
    FilePackage();
    // The same, with the message processing given by the caller.
    explicit FilePackage(MessagePump pump);

    FilePackage(const FilePackage&) = delete;
    FilePackage& operator=(const FilePackage&) = delete;

    virtual ~FilePackage();
    // A deep copy, owned by the caller.
    virtual std::unique_ptr<FilePackage> Clone() const;

    // Replaces the entries with those of a package file; a missing or foreign
    // file leaves the package empty. Always true.
    virtual bool LoadFromFile(const std::string& path);
    // Gives a package without entries the placeholder entry of the empty
    // package template; false when it holds entries already.
    virtual bool CreateEmpty();
    // Replaces the entries with those of a package's byte form. Always true.
    virtual bool LoadFromBytes(std::span<const std::uint8_t> bytes);
    virtual void Clear();
    // Appends the entries of a package's byte form; false (nothing changed)
    // for bytes that are no package, an impossible entry count or no memory
    // for the new entries. Also false when a handler changed the package
    // during the parse: the entries are then as the handler left them.
    virtual bool ParseBytes(std::span<const std::uint8_t> bytes);
    // Replaces the caller's list with a deep copy of the entries.
    virtual void GetEntries(std::vector<PackageEntry>& entries) const;
    virtual std::int32_t GetCount() const;

    // Lookups. The searches by name or content find the first equal entry;
    // FindIndexByName, FindIndexByData and GetNameByData process the pending
    // messages once per entry that does not match.
    virtual Bytes GetDataByName(const std::string& name) const;
    virtual Bytes GetDataByIndex(std::int32_t index) const;
    virtual std::int32_t FindIndexByName(const std::string& name) const;
    virtual std::int32_t FindIndexByData(std::span<const std::uint8_t> data) const;
    virtual std::string GetNameByIndex(std::int32_t index) const;
    virtual std::string GetNameByData(std::span<const std::uint8_t> data) const;

    // Inserts at `position` when it is given and within 1..count, else
    // appends. Refused for a package without entries, "" or no data.
    virtual bool AddEntry(std::optional<std::int32_t> position, const std::string& name,
                          std::span<const std::uint8_t> data);
    // Removes the first entry of that name, processing the pending messages
    // once per entry passed over.
    virtual bool RemoveByName(const std::string& name);
    virtual bool RemoveByIndex(std::int32_t index);

    // The package's byte form; empty for a package without entries.
    virtual Bytes BuildBytes() const;
    // Writes the byte form to `path`, creating its missing folders.
    virtual bool SaveToFile(const std::string& path) const;

    // Appends an entry for every readable, non-empty file below `folder`,
    // named by its path below it. `folder` receives its text ending in "\";
    // `name`, when given, the entry name of each file as it is visited.
    // False for "" or a package without entries, and when a handler changed
    // the package during the import: it stops there.
    virtual bool AddFolder(std::string& folder, std::string* name = nullptr);

    // Writes every entry to `folder`, "\" and its name, and tries every one
    // even after a write failed. The outputs, when given, receive the
    // current index and name, and `failure` the first entry whose file could
    // not be written (cleared first). False when refused (no folder, no
    // entries; the outputs then stay as they were), when a write failed, or
    // when the package changed during a write, which ends the extraction.
    // An entry skipped for its name (it climbs out of the folder, names a
    // device or resolves to the folder itself) is no failure. A folder or an
    // entry's path that Windows cannot resolve (too long for the ANSI
    // functions) is: that entry's file could not be written.
    virtual bool ExtractAll(const std::string& folder, std::int32_t* index = nullptr,
                            std::string* name = nullptr, ExtractFailure* failure = nullptr) const;
    // Creates the missing folders of `path`, then writes `data` as the whole
    // file. The result is that of the file write; on false, GetLastError()
    // gives Windows' reason.
    virtual bool WriteFileCreatingFolders(const std::string& path, std::span<const std::uint8_t> data) const;

    // Give the first entry of that name, or the entry at `index`, a copy of
    // `data` as its content; empty data empties it.
    virtual bool ReplaceDataByName(const std::string& name, std::span<const std::uint8_t> data = {});
    virtual bool ReplaceDataByIndex(std::int32_t index, std::span<const std::uint8_t> data = {});

protected:
    // Runs as the package is destroyed.
    void OnDestroy();

    void ProcessMessages() const;

    std::vector<PackageEntry> entries_;

private:
    struct FolderImport;

    // Whether `index` is a position within 1..GetCount() that the entry list
    // really holds, whatever an override of GetCount says.
    bool HoldsIndex(std::int32_t index) const;

    // One level of a folder import. False when refused, or once the package
    // changed other than by the import itself.
    bool ImportFolderLevel(std::string& folder, std::string* name, FolderImport& import);

    // For the codec's long loops: processes the pending messages and tells
    // whether the entries are still those they were when it was made.
    EntryPump PumpWhileUnchanged() const;

    MessagePump pump_;
    // Goes up with every change to the entries, so that a long operation can
    // tell whether a handler run during it changed them, even back to the
    // same count.
    std::uint64_t revision_ = 0;
};

}  // namespace pemrix
