#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "meta/MetaOperationId.h"

// userData of Load: what to read, and what came of it.
struct LoadRequest {
    String mName;                 // the resource name
    const void* mpData = nullptr; // a memory image of the file, or null
    uint32_t mDataSize = 0;
    uint32_t mBytesRead = 0;  // out: payload consumed after the header
    void* mpObject = nullptr; // out: the created object or null
    bool mbLoaded = false;    // out
};

// Default Serialize: checks the type's fingerprint against the stream's list,
// then moves each serialized member through its own type's Serialize, framed
// in a size block unless the member or its type stands unwrapped. Each call
// first lets a long load show progress (ResourceSeam).
MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                     MetaMemberDescription* pContextDescription, void* pUserData);

// Default Load: opens a stream on the request's image or name, creates the
// object and serializes it. 0 when the stream failed.
MetaOpResult MetaOperation_Load(void* pObj, MetaClassDescription* pClassDescription,
                                MetaMemberDescription* pContextDescription, void* pUserData);
