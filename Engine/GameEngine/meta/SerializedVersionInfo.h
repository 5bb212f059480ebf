#pragma once

#include <cstdint>
#include <vector>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaOperationId.h"

// The layout fingerprint of one type: a CRC-32 over the framing marker and,
// for every serialized member, its name and its type's fingerprint. Built once
// per type, owned by the description, freed by ShutdownAll.
struct SerializedVersionInfo {
    struct MemberEntry {
        String mName;
        String mTypeName; // the member type's name literal, not cleaned
        Symbol mTypeSymbol;
        bool mbBlocked = false; // framed in a size block
        uint32_t mSize = 0;
        uint32_t mVersionCrc = 0;
    };

    Symbol mTypeSymbol;
    uint32_t mVersionCrc = 0;
    uint32_t mSize = 0;
    bool mbBlocked = false;
    std::vector<MemberEntry> mMembers;
};

// Default of operation 21: fills the record passed as userData.
MetaOpResult MetaOperation_SerializedVersionInfo(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription* pContextDescription, void* pUserData);
