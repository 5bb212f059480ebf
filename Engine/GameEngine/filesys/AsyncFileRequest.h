#pragma once

#include <cstdint>

#include "containers/Callbacks.h"
#include "core/list/ListNode.h"
#include "core/text/String.h"

class MetaClassDescription;

// A byte range of a named file to read, as a requester describes it and as
// every callback of the request receives it.
struct AsyncFileResult {
    const void* mOwner = nullptr; // matched by FileSysBase::CancelRequestsFor
    float mPriority;              // lower is read sooner
    String mName;
    uint32_t mOffset = 0;
    uint32_t mSize = 0;       // 0: from the offset to the end of the file
    void* mpBuffer = nullptr; // null: the request allocates one and frees it after the callbacks
    unsigned char mUserData[32] = {};
    bool mbDone = false; // the whole range was read

    // Priority: the engine time (ShellSeam) plus one second. Callbacks get
    // the value with its description (MetaTypeSeam<AsyncFileResult>).
    AsyncFileResult();
};

// One queued request: the description's fields, the callbacks to deliver to,
// and whether it read its range into a buffer of its own.
class AsyncFileRequest : public ListNode<AsyncFileRequest, 0> {
public:
    // A block of the "AsyncFileRequest" pool holding a copy of the description.
    static AsyncFileRequest* New(const AsyncFileResult& description);
    // Frees the owned buffer, the callbacks, the name and the block.
    static void Delete(AsyncFileRequest* request);

    AsyncFileResult MakeResult() const;

    const void* mOwner;
    float mPriority;
    String mName;
    uint32_t mOffset;
    uint32_t mSize;
    void* mpBuffer;
    unsigned char mUserData[32];
    Callbacks mCallbacks;
    bool mbDone = false;
    bool mbOwnsBuffer = false;

private:
    explicit AsyncFileRequest(const AsyncFileResult& description);
    ~AsyncFileRequest();
};
