#include "filesys/AsyncFileRequest.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"

namespace {

float NoEngineTime()
{
    return 0.0f;
}

std::atomic<float (*)()> gTimeSource{&NoEngineTime};
std::atomic<MetaClassDescription*> gDescription{nullptr};

} // namespace

AsyncFileResult::AsyncFileResult() : mPriority(gTimeSource.load()() + 1.0f) {}

void AsyncFileResult::SetTimeSource(float (*source)())
{
    gTimeSource = source ? source : &NoEngineTime;
}

MetaClassDescription* AsyncFileResult::GetMetaClassDescription()
{
    return gDescription;
}

void AsyncFileResult::SetMetaClassDescription(MetaClassDescription* description)
{
    gDescription = description;
}

AsyncFileRequest::AsyncFileRequest(const AsyncFileResult& description)
    : mOwner(description.mOwner), mPriority(description.mPriority), mName(description.mName),
      mOffset(description.mOffset), mSize(description.mSize), mpBuffer(description.mpBuffer)
{
    std::memcpy(mUserData, description.mUserData, sizeof mUserData);
}

AsyncFileRequest::~AsyncFileRequest()
{
    if (mbOwnsBuffer)
        Heap::Free(mpBuffer);
}

AsyncFileRequest* AsyncFileRequest::New(const AsyncFileResult& description)
{
    BlockPool* pool = BlockPool::GetPoolForSize(sizeof(AsyncFileRequest));
    void* block =
        pool ? pool->Alloc(sizeof(AsyncFileRequest), "AsyncFileRequest") : Heap::Alloc(sizeof(AsyncFileRequest));
    return block ? new (block) AsyncFileRequest(description) : nullptr;
}

void AsyncFileRequest::Delete(AsyncFileRequest* request)
{
    if (!request)
        return;
    request->~AsyncFileRequest();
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
    result.mpBuffer = mpBuffer;
    std::memcpy(result.mUserData, mUserData, sizeof mUserData);
    result.mbDone = mbDone;
    return result;
}
