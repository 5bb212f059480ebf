#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxResult.h"

enum GfxQueryType : uint32_t {
    // Counts the samples that pass the depth and stencil tests between
    // eIssueBegin and eIssueEnd; the data is one uint32_t.
    eQueryOcclusion = 1,
};

enum GfxIssue : uint32_t {
    eIssueEnd = 1 << 0,
    eIssueBegin = 1 << 1,
};

enum GfxGetData : uint32_t {
    eGetDataFlush = 1 << 0, // sends pending work to the device while waiting
};

// A query is lost with its device: release it before Reset (default pool).
class GfxQuery : public GfxResource {
public:
    virtual GfxQueryType GetType() = 0;
    virtual uint32_t GetDataSize() = 0;
    virtual GfxResult Issue(uint32_t issueFlags) = 0;
    // eResultOk with the data written when it is ready, eResultFalse while it
    // is not (nothing written); `data` may be null with size 0 to only ask.
    virtual GfxResult GetData(void* data, uint32_t size, uint32_t getDataFlags) = 0;
};
