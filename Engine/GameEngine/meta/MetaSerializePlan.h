#pragma once

#include <cstddef>

#include "meta/MetaOperationId.h"

// One step of a type's cached member-wise Serialize: the function to call for
// the member and the member. A plan ends with an entry whose fields are null.
struct MetaSerializePlanEntry {
    MetaOperation mSerialize;
    MetaMemberDescription* mpMember;
};

// Storage of every serialize plan: one process-wide bump allocator over pages
// from the tracked heap. Plans are never freed one by one; ShutdownAll
// releases all of them at once.
class MetaSerializePlan {
public:
    // `count` zeroed entries, or null when the heap gives nothing.
    static MetaSerializePlanEntry* Allocate(size_t count);
    static void ReleaseAll();
    // Bytes of pages held (tests check that shutdown gives them back).
    static size_t GetReservedBytes();
};
