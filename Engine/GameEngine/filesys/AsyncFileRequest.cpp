/*
 * Turns a requester's description into a pooled request and back into the result its callbacks
 * receive. New and Delete are the way to make and destroy one, as the constructor and destructor
 * are private.
 */
#include "filesys/AsyncFileRequest.h"

#include <cstring>
#include <new>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/seams/ShellSeam.h"

AsyncFileResult::AsyncFileResult() : mPriority(ShellSeam::Get().GameEngineGetEngineTime() + 1.0f) {}

AsyncFileRequest::AsyncFileRequest(const AsyncFileResult& description)
    : mOwner(description.mOwner), mPriority(description.mPriority), mName(description.mName),
      mOffset(description.mOffset), mSize(description.mSize), mpBuffer(description.mpBuffer)
{
    std::memcpy(mUserData, description.mUserData, sizeof mUserData);
}

AsyncFileRequest::~AsyncFileRequest()
{
    // A buffer supplied by the requester is left alone.
    if (mbOwnsBuffer)
        Heap::Free(mpBuffer);
}

AsyncFileRequest* AsyncFileRequest::New(const AsyncFileResult& description)
{
    BlockPool* pool = BlockPool::GetPoolForSize(sizeof(AsyncFileRequest));
    void* block =
        pool ? pool->Alloc(sizeof(AsyncFileRequest), "AsyncFileRequest") : Heap::Alloc(sizeof(AsyncFileRequest));
    // Null when no block could be had, so callers must test it.
    return block ? new (block) AsyncFileRequest(description) : nullptr;
}

void AsyncFileRequest::Delete(AsyncFileRequest* request)
{
    if (!request)
        return;
    request->~AsyncFileRequest();
    // Must choose as New did: the same size leads back to the pool or heap the block came from.
    if (BlockPool* pool = BlockPool::GetPoolForSize(sizeof(AsyncFileRequest)))
        pool->Free(request);
    else
        Heap::Free(request);
}

AsyncFileResult AsyncFileRequest::MakeResult() const
{
    AsyncFileResult result;
    result.mOwner = mOwner;
    result.mPriority = mPriority;
    result.mName = mName;
    result.mOffset = mOffset;
    result.mSize = mSize;
    // The pointer alone is copied; a buffer the request owns is gone after Delete.
    result.mpBuffer = mpBuffer;
    std::memcpy(result.mUserData, mUserData, sizeof mUserData);
    result.mbDone = mbDone;
    return result;
}
