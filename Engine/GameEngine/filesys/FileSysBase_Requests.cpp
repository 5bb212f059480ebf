/*
 * Keeps the queue of file reads and carries each one out on the thread that finishes it. The
 * pending list owns a request until someone unlinks it under the lock; whoever does so must
 * deliver or delete it. Reading and callbacks run without the lock, so a callback may queue,
 * finish or cancel other requests. Delivery ends by deleting the request, after which its pointer
 * is dead.
 */
#include <climits>

#include "core/memory/Heap.h"
#include "core/seams/MetaTypeSeam.h"
#include "filesys/AsyncFileRequest.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"

void FileSysBase::InsertByPriority(AsyncFileRequest* request)
{
    // Before the first request of equal or greater value: among equals the newest goes first.
    AsyncFileRequest* position = mPendingRequests.GetHead();
    // With 1, 2 and 3 queued, a new 2 lands between the 1 and the old 2.
    while (position && position->mPriority < request->mPriority)
        position = mPendingRequests.Next(position);
    mPendingRequests.Insert(position, request);
}

AsyncFileRequest* FileSysBase::QueueAsyncRequest(const AsyncFileResult& description)
{
    {
        // The lookup may move the current directory; a queued request does not.
        FileSys_Directory* current = GetThreadDirectory();
        // Only refuses names nobody holds now; ReadRequest looks the name up again, as the file
        // may be gone by then.
        const bool exists = ExistFile(description.mName);
        SetThreadDirectory(current);
        if (!exists)
            return nullptr;
    }
    AsyncFileRequest* request = AsyncFileRequest::New(description);
    if (!request)
        return nullptr;
    std::lock_guard<std::mutex> lock(mRequestLock);
    InsertByPriority(request);
    return request;
}

void FileSysBase::RaiseRequestPriority(AsyncFileRequest* request, float priority)
{
    if (!request)
        return;
    std::lock_guard<std::mutex> lock(mRequestLock);
    // Contains comes first because a request no longer pending may already be freed, and its
    // priority must not be read.
    if (!mPendingRequests.Contains(request) || !(priority < request->mPriority))
        return;
    request->mPriority = priority;
    // The list is sorted by priority, so a changed request has to be unlinked and put in again.
    mPendingRequests.Remove(request);
    InsertByPriority(request);
}

void FileSysBase::FinishRequest(AsyncFileRequest* request)
{
    if (!request)
        return;
    {
        std::lock_guard<std::mutex> lock(mRequestLock);
        if (!mPendingRequests.Contains(request))
            return;
        // Unlinking under the lock claims the request: if two threads finish the same one, only
        // one gets past the check.
        mPendingRequests.Remove(request);
    }
    ReadRequest(request);
    DeliverRequest(request);
}

void FileSysBase::CancelRequestsFor(const void* owner)
{
    std::vector<AsyncFileRequest*> cancelled;
    {
        std::lock_guard<std::mutex> lock(mRequestLock);
        for (AsyncFileRequest* r = mPendingRequests.GetHead(); r;) {
            // Fetched before Remove, which takes r out of the chain.
            AsyncFileRequest* next = mPendingRequests.Next(r);
            if (r->mOwner == owner) {
                mPendingRequests.Remove(r);
                r->mbDone = false;
                cancelled.push_back(r);
            }
            r = next;
        }
    }
    // Delivered after the lock is released, since callbacks that use the queue would otherwise
    // block on it.
    for (AsyncFileRequest* r : cancelled)
        DeliverRequest(r);
}

std::vector<AsyncFileRequest*> FileSysBase::GetPendingRequests()
{
    std::vector<AsyncFileRequest*> out;
    std::lock_guard<std::mutex> lock(mRequestLock);
    for (AsyncFileRequest* r = mPendingRequests.GetHead(); r; r = mPendingRequests.Next(r))
        out.push_back(r);
    return out;
}

// Every early return leaves mbDone false, and FinishRequest still delivers the request, so
// callbacks hear of failures too.
void FileSysBase::ReadRequest(AsyncFileRequest* request)
{
    request->mbDone = false;
    FileSys_Directory* current = GetThreadDirectory();
    FileSys_Directory* directory = FindDirectoryContaining(request->mName);
    SetThreadDirectory(current);
    if (!directory)
        return;
    FileInterface* file = directory->OpenFile(request->mName, FileInterface::eModeRead);
    if (!file)
        return;
    file->SetDirectory(directory);

    // The range must lie inside the file: nothing past its end is handed out as read.
    const int64_t fileSize = file->GetSize();
    const int64_t offset = request->mOffset;
    // A size of 0 means the rest of the file: offset 600 of 1000 bytes gives 400. Offset 600 with
    // size 500 ends at 1100 and is refused.
    const int64_t size = request->mSize ? int64_t(request->mSize) : fileSize - offset;
    bool ok = fileSize >= 0 && offset <= fileSize && size >= 0 && offset + size <= fileSize;
    if (ok) {
        request->mSize = uint32_t(size);
        ok = offset == 0 || file->Seek(int(offset), 0) == offset;
    }
    if (ok && !request->mpBuffer) {
        request->mpBuffer = Heap::Alloc(size_t(size));
        // Set only for a block allocated here; a buffer that came with the request is not marked
        // as owned.
        request->mbOwnsBuffer = request->mpBuffer != nullptr;
        ok = request->mbOwnsBuffer;
    }
    if (ok) {
        const int read = file->Read(request->mpBuffer, int(size));
        if (read != size) {
            // A short read tells the callbacks how much arrived, and that it is not the range.
            request->mSize = read > 0 ? uint32_t(read) : 0;
            ok = false;
        }
    }
    directory->CloseFile(file);
    request->mbDone = ok;
}

void FileSysBase::DeliverRequest(AsyncFileRequest* request)
{
    // The result lives on the stack through the callbacks, and the request is deleted only after
    // they return.
    AsyncFileResult result = request->MakeResult();
    request->mCallbacks.Call(&result, MetaTypeSeam<AsyncFileResult>::Get().GetDescription());
    AsyncFileRequest::Delete(request);
}

void FileSysBase::FreePendingRequests()
{
    std::lock_guard<std::mutex> lock(mRequestLock);
    while (AsyncFileRequest* r = mPendingRequests.GetHead()) {
        mPendingRequests.Remove(r);
        AsyncFileRequest::Delete(r);
    }
}
