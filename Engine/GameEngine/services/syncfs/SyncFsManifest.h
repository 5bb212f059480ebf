#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/text/String.h"
#include "services/syncfs/SyncFsDeferredLines.h"

class FileInterface;
class FileSys_Directory;

namespace SyncFs {

// The longest content file: the engine's files count their bytes in a
// signed 32-bit number.
constexpr uint64_t kMaxContentLength = 0x7FFFFFFF;

// One file of a manifest; owned by its manifest.
struct FileInfo {
    String mName;
    String mUrl;
    String mMd5;
    // As the manifest gives it; an entry longer than a content file can be
    // (kMaxContentLength) is refused when the manifest is read.
    uint64_t mContentLength = 0;
    // The next older entry with the same MD5, or null.
    FileInfo* mpNextSameMd5 = nullptr;
};

// A content-sync manifest: the files of one file system in document order,
// indexed by MD5 (the newest entry of each MD5, older ones chained behind
// it). Not thread-safe; each record has one user at a time.
class Manifest {
public:
    Manifest() = default;
    ~Manifest();
    Manifest(const Manifest& other);
    // A deep copy: entries copied and chained anew.
    Manifest& operator=(const Manifest& other);

    // Deletes every entry; not valid, total 0. The fsk and the ETag stay.
    void Clear();
    // Takes ownership of the entry and chains it in front of its MD5.
    void AddFileInfo(FileInfo* entry);
    FileInfo* FindByMd5(const String& md5) const;
    bool ContainsMd5(const String& md5) const { return FindByMd5(md5) != nullptr; }
    // Two invalid manifests are equal; valid ones compare their entries'
    // names, MD5s, lengths and URLs in order (not the fsk, not the ETag).
    bool operator==(const Manifest& other) const;
    bool operator!=(const Manifest& other) const { return !(*this == other); }

    // Clears, then parses the open file; an entry that names a file outside
    // its folder, a bad MD5 or a URL other than https makes the manifest not
    // valid. Parser errors and refusals go to `deferred` (or the console).
    bool ParseFile(FileInterface* file, DeferredLines* deferred = nullptr);
    // Opens the file through the directory; a file that does not open leaves
    // the manifest as it was. Answers whether the manifest is valid.
    bool Load(FileSys_Directory* directory, const String& fileName, DeferredLines* deferred = nullptr);

    bool IsValid() const { return mbValid; }
    uint64_t GetTotalBytes() const { return mTotalBytes; }
    const std::vector<FileInfo*>& GetEntries() const { return mEntries; }
    const std::map<String, FileInfo*>& GetByMd5() const { return mByMd5; }

    // Kept across the sum: a manifest of many large files cannot wrap it.
    uint64_t mTotalBytes = 0;
    bool mbValid = false;
    String mFsk;
    String mETag;

private:
    std::vector<FileInfo*> mEntries;
    std::map<String, FileInfo*> mByMd5;
};

// The entry of that exact name among `entry` and the older entries of its
// MD5, or null.
FileInfo* FindEntryNamed(const String& name, FileInfo* entry);

} // namespace SyncFs
