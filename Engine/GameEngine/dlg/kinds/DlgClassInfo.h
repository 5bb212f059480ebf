#pragma once

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "resource/Ptr.h"

class DlgChild;
class DlgNode;

// Makes new nodes of one kind; one stateless object per kind.
class DlgNodeFactory {
public:
    virtual ~DlgNodeFactory() = default;
    // A node with the kind's defaults, set up after creation; the caller owns
    // it. Null when it cannot be allocated.
    virtual Ptr<DlgNode> CreateNode() const = 0;
};

// What the dialog system knows of a node kind. One static record per kind,
// never deleted: the Ptrs to it count nothing.
struct DlgNodeClassInfo {
    Symbol mName{uint64_t(0)};
    int32_t mTypeId = 0;
    Flags mClassFlags;
    DlgNodeFactory* mpFactory = nullptr;
    // A node of the kind with its defaults, for criteria to test.
    DlgNode* mpPrototype = nullptr;
};

// What the dialog system knows of a child kind, as for nodes.
struct DlgChildClassInfo {
    DlgChild* mpPrototype = nullptr;
    Symbol mName{uint64_t(0)};
    int32_t mTypeId = 0;
    // The type id of the node kind whose child sets hold the kind.
    int32_t mOwnerKind = 0;
};
