#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/text/String.h"
#include "services/syncfs/SyncFsDeferredLines.h"
#include "services/syncfs/SyncFsManifest.h"

class FileSys_Directory;
class HttpFetch;

namespace SyncFs {

class Manager;

// What one update installs: the manifest fetched for it, and the manifest it
// installs (that one or the file system's installed manifest). The worker's
// console lines wait here for the main thread.
struct UpdateState {
    Manifest mNewManifest;
    Manifest* mpCurrent = nullptr;
    DeferredLines mDeferred;
};

// What the worker needs of the main thread's settings for one update.
struct SyncSetup {
    // A manifest is JSON text: a few megabytes at most.
    static constexpr uint64_t kMaxManifestBytes = 64u << 20;

    String mBaseAddress; // "https://host/1/"; empty: nothing is fetched
    const std::vector<String>* mpHeaderLines = nullptr;
    String mProgressName;
    // The most a download whose manifest entry gives no length may take.
    uint64_t mMaxDownload = kMaxContentLength;
};

// One named set of files in its folder under "Data", kept in step with its
// manifest. Built on the main thread from what the folder holds; the worker
// runs Sync (and DownloadFiles) of the one running job, the main thread
// everything else, never both on one file system at once.
class FileSystem {
public:
    enum State : int { eUnknown = 0, eValid = 1, eInvalid = 2 };

    // Hashes the folder's files and validates them against the installed
    // manifest in the "Meta" folder. Main thread.
    FileSystem(const String& name, Manager& manager);
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    bool IsValid() const { return mState == eValid; }
    int GetState() const { return mState; }
    const String& GetName() const { return mName; }
    FileSys_Directory* GetDirectory() const { return mpDirectory; }
    const Manifest& GetInstalledManifest() const { return mInstalled; }
    const std::map<String, String>& GetLocalFiles() const { return mLocalFiles; }

    // Deletes the local files that no entry lists and moves those listed
    // under another name into place; valid when every entry has its file.
    // The local file map follows what was deleted and moved.
    bool ValidateFiles();

    // Worker: fetches the manifest, downloads the content the folder lacks
    // into "Temp". True when there is something to install.
    bool Sync(UpdateState& update, const SyncSetup& setup);
    // Every download is bounded: by its entry's length, or `maxDownload`
    // when the entry gives none.
    bool DownloadFiles(HttpFetch& fetch, const Manifest& current, const String& progressName,
                       uint64_t maxDownload = kMaxContentLength);

    // Main thread: installs the update's manifest and content.
    bool Commit(UpdateState& update);
    bool ApplyUpdate(const Manifest& target);
    void PrepareForMount();
    void EraseLocalFiles();

private:
    // A change to invalid disables the folder: its lookups find nothing.
    void SetState(int state);

    int mState = eUnknown;
    String mName;
    Manager& mManager;
    Manifest mInstalled;
    FileSys_Directory* mpDirectory = nullptr; // owned by the "Data" folder
    std::map<String, String> mLocalFiles;     // file name -> MD5
};

} // namespace SyncFs
