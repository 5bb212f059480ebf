#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "core/text/String.h"
#include "services/syncfs/SyncFsFileSystem.h"

class FileSys_Directory;

// Content synchronisation: named file systems kept in step with the content
// service's manifests, in folders under "SyncFs" in the user data folder
// ("Data" with one folder per file system, "Temp" for content by MD5, "Meta"
// for the manifests). Requests are served newest first, one job at a time on
// the default thread pool; the main thread starts, installs, mounts and
// reports (a queued script callback of the request's completion name with
// whether the file system is valid, and of its progress name with the
// fraction done).
namespace SyncFs {

struct Request {
    String mName;
    String mCompletionName;
    String mProgressName;
    bool mbMount = false;
};

// The running request. The worker writes mbResult, then mbDone; the main
// thread reads them in that order.
struct Job {
    String mCompletionName;
    String mProgressName;
    bool mbMount = false;
    FileSystem* mpFileSystem = nullptr;
    UpdateState mUpdate;
    SyncSetup mSetup;
    std::atomic<bool> mbDone{false};
    bool mbResult = false;
};

class Manager {
public:
    // The settings value (below "Software\Corvane Games\Online") holding the
    // content service's base address: https, its path ending in "/".
    static constexpr const char* kSettingsKeyPath = "Software\\Corvane Games\\Online";
    static constexpr const char* kServiceAddressValue = "SyncFsServiceAddress";
    // Optional: the most, in bytes, a download whose manifest entry gives no
    // length may take (at most, and by default, kMaxContentLength).
    static constexpr const char* kMaxDownloadValue = "SyncFsMaxDownloadBytes";

    Manager() = default;
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Main thread, all of these. Clear cancels a running job and waits for
    // it, then forgets every file system and the three folders.
    void Clear();
    void QueueRequest(const String& name, bool mount, const String& completionName, const String& progressName);
    // The frame's step: finishes a job that is done, then starts the newest
    // request.
    void Update();
    void Cancel();
    // Mounts a valid file system at the front of the search list (moved
    // there when it is listed already).
    void LoadFileSystem(const String& name);
    bool Exists(const String& name);
    // Waits for a job of that file system first.
    void EraseFileSystem(const String& name);
    // Null for a name that may not be a folder name, or without the folders.
    FileSystem* GetOrCreateFileSystem(const String& name);
    // The request header lines, built at the first job after start-up.
    const std::vector<String>& BuildRequestHeaders();
    void ForgetRequestHeaders() { mbHeadersBuilt = false; }

    String GetCommittedETag(const String& name) const;
    void SetCommittedETag(const String& name, const String& etag);

    // Set by Initialize; null until then and after Clear.
    void SetFolders(FileSys_Directory* data, FileSys_Directory* temp, FileSys_Directory* meta);
    FileSys_Directory* GetDataFolder() const { return mpData; }
    FileSys_Directory* GetTempFolder() const { return mpTemp; }
    FileSys_Directory* GetMetaFolder() const { return mpMeta; }

    bool IsBusy() const { return mbBusy; }
    size_t GetQueuedCount() const { return mRequests.size(); }
    // Blocks until the running job's worker has ended (not finished on the
    // main thread yet); nothing when none runs.
    void WaitForWorker();

private:
    bool StartJob(const Request& request);
    void FinishJob();
    // Posts the completion callback of a request that makes no job.
    static void PostCompletion(const String& name, bool valid);
    static void SyncJob(void* job);
    bool CheckName(const String& name, const char* caller) const;

    FileSys_Directory* mpData = nullptr;
    FileSys_Directory* mpMeta = nullptr;
    FileSys_Directory* mpTemp = nullptr;
    std::map<String, String> mCommittedETags;
    std::map<String, FileSystem*> mFileSystems;
    std::vector<String> mHeaderLines;
    bool mbHeadersBuilt = false;
    bool mbBusy = false;
    std::vector<Request> mRequests;
    std::recursive_mutex mLock;
    Job mJob;
};

// The process's manager, made at first use.
Manager& GetManager();
// Start-up: clears the manager, then makes "SyncFs" and its three folders in
// the user data folder (location 0); "Data" becomes location 3.
void Initialize();

} // namespace SyncFs
