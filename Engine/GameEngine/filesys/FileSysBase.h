#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "core/list/LinkedList.h"
#include "core/text/String.h"
#include "core/thread/TlsPtr.h"

class AsyncFileRequest;
class FileInterface;
class FileSys_Directory;
struct AsyncFileResult;

// The root of the file system: the search list of mounted directories, the
// numbered locations, each thread's current directory and last error, and the
// queue of file read requests. The process never changes its working folder;
// "current" is per thread, here.
class FileSysBase {
public:
    enum Location {
        eUserLocation = 0,
        eProjectLocation = 1,
        eGameDataLocation = 2,
        eSyncFsLocation = 3,
        eToolLocation = 4,
        eLocationCount = 6,
    };

    struct ThreadData {
        int mLastError = 0;
        int mErrorDetail = 1;
        FileSys_Directory* mpCurrentDirectory = nullptr;
    };

    FileSysBase();
    ~FileSysBase();
    FileSysBase(const FileSysBase&) = delete;
    FileSysBase& operator=(const FileSysBase&) = delete;

    // Search list.
    void AddDirectory(FileSys_Directory* directory, bool atFront);
    void RemoveDirectory(FileSys_Directory* directory);
    bool IsInSearchList(const FileSys_Directory* directory) const;
    FileSys_Directory* GetFirstDirectory() const { return mSearchList.GetHead(); }
    static FileSys_Directory* GetNextDirectory(FileSys_Directory* directory);
    // The one file-system root: the last one made, null before it is made
    // and after it is destroyed.
    static FileSysBase* GetRoot() { return spRoot; }

    // Locations.
    bool SetLocation(int index, FileSys_Directory* directory);
    FileSys_Directory* GetLocation(int index) const;
    String GetLocationPath(int index) const;

    // The calling thread's current directory.
    bool SetCurrentDirectory(FileSys_Directory* directory);
    void SetThreadDirectory(FileSys_Directory* directory);
    FileSys_Directory* GetThreadDirectory();
    String GetCurrentDirectoryPath();
    bool SetCurrentLocation(int index);
    bool SetCurrentDirectoryByPath(const String& path);

    // Lookups, from the head of the search list; the first answer wins.
    FileSys_Directory* FindDirectoryByPath(const String& path);
    FileSys_Directory* FindDirectoryContaining(const String& name);
    bool ExistFile(const String& name);
    bool CompleteName(String& name);

    // Files.
    FileInterface* OpenFile(const String& name, int mode, int access = 0);
    bool CloseFile(FileInterface* file);
    bool DeleteFile(const String& name);
    bool CopyFile(const String& name, FileSys_Directory* target);
    int GetFileAccess(const String& name);
    bool SetFileAccess(const String& name, int bits);
    bool SetFileWritable(const String& name, int mode) { return SetFileAccess(name, mode); }
    String FindFirstFile(const String& pattern);
    String FindNextFile(const String& pattern);
    void GetFiles(std::set<String>& out, const String& pattern);
    void GetFilesWithExtension(std::set<String>& out, const String& extension);
    // Finds the nearest mounted ancestor of a folder path and creates the missing levels.
    FileSys_Directory* CreateDirectory(const String& path);

    // Errors.
    void RecordLastError(int detail);
    bool IsRetryableError();
    static bool IsRemovableMediaError(int error);

    // Read requests, pending in ascending priority. A request is read and its
    // callbacks run on the thread that finishes it; cancelling delivers it unread.
    // Null when no mounted directory holds the name.
    AsyncFileRequest* QueueAsyncRequest(const AsyncFileResult& description);
    // Only ever moves a pending request forward (a lower value).
    void RaiseRequestPriority(AsyncFileRequest* request, float priority);
    // Reads a pending request's range, delivers it and frees it; a request no
    // longer pending is left alone.
    void FinishRequest(AsyncFileRequest* request);
    void CancelRequestsFor(const void* owner);
    // The per-frame delivery step. Every request is delivered where it is
    // finished or cancelled, so there is nothing left for the frame to do.
    void ProcessCompletedRequests() {}
    std::vector<AsyncFileRequest*> GetPendingRequests();

    // Empties the locations and the thread's current directory, and frees the
    // pending requests without calling their callbacks.
    void Shutdown();

    // The calling thread's record, created on first use.
    ThreadData* GetThreadData();
    // Drops every location and thread record that points at a directory being destroyed.
    void ForgetDirectory(FileSys_Directory* directory);

private:
    // The per-thread slot, which also keeps every live record in a set so that
    // a destroyed directory can be forgotten by all threads.
    class ThreadDataSlot : public TlsPtr<ThreadData> {
    public:
        ~ThreadDataSlot() override;
        void ForEach(void (*visit)(ThreadData*, void*), void* context);

    protected:
        void* CreateValue() override;
        void DestroyValue(void* value) override;

    private:
        std::mutex mLock;
        std::set<ThreadData*> mRecords;
    };

    void InsertByPriority(AsyncFileRequest* request);
    void ReadRequest(AsyncFileRequest* request);
    static void DeliverRequest(AsyncFileRequest* request);
    void FreePendingRequests();

    static inline FileSysBase* spRoot = nullptr;

    FileSys_Directory* mLocations[eLocationCount] = {};
    LinkedList<FileSys_Directory, 0> mSearchList;
    ThreadDataSlot mThreadData;
    std::mutex mRequestLock;
    LinkedList<AsyncFileRequest, 0> mPendingRequests;
};
