#pragma once

#include <memory>
#include <vector>

#include "services/json/JsonEvent.h"
#include "services/syncfs/SyncFsDeferredLines.h"

class FileInterface;

namespace SyncFs {

class Manifest;
struct FileInfo;

// Fills a manifest from the JSON events of its document. A stack of the
// open containers and keys is matched against two patterns: the root object
// (its "fsk") and the objects of its "objects" array (the entries). Every
// other key, and any value of another type under a known key, is ignored.
class ManifestParser : public JsonEvent::Handler {
public:
    // Deeper documents are refused: the stack stays bounded whatever a
    // server sends.
    static constexpr size_t kMaxDepth = 256;
    // Bytes per read of the file.
    static constexpr int kReadBlock = 64 * 1024;

    ManifestParser(Manifest& manifest, DeferredLines* deferred);
    ~ManifestParser() override;

    // Reads the open file to its end. True when it parsed, every entry was
    // acceptable and every container was closed.
    bool Parse(FileInterface* file);

    void OnJsonEvent(const JsonEvent& event) override;

private:
    void OnRootEvent(const JsonEvent& event, size_t matchLength);
    void OnObjectsEvent(const JsonEvent& event, size_t matchLength);
    bool IsOnTopKey(const char* key) const;
    // False (with one line) for an entry whose name, MD5 or URL may not be
    // used.
    bool AcceptEntry(const FileInfo& entry);

    Manifest& mManifest;
    DeferredLines* mpDeferred;
    std::vector<JsonEvent> mPath;
    std::unique_ptr<FileInfo> mpEntry;
    int mEntryIndex = 0;
    // The entry's "content-length" when it is an integer; why it cannot be
    // used ("" when it can).
    int64_t mLength = 0;
    String mLengthProblem;
    bool mbFailed = false;
};

} // namespace SyncFs
