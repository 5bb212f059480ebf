#pragma once

#include "core/text/String.h"
#include "meta/MetaOperationId.h"

// userData of ExistsResource (44).
struct ExistsRequest {
    String mName;
    bool mbExists = false; // out
};

// Default ExistsResource: false for a name with wildcards, else whether the
// file system holds the name. 1.
MetaOpResult MetaOperation_ExistsResource(void* pObj, MetaClassDescription* pClassDescription,
                                          MetaMemberDescription* pContextDescription, void* pUserData);
