#pragma once

#include <cstdint>

#include "core/text/Symbol.h"

// The id of an object inside a node-graph dialog: a 64-bit Symbol value.
// A default id is the null id, the Symbol of "_*_**_TheEnd_**_*_", not 0.
struct DlgObjID {
    Symbol mID{Symbol("_*_**_TheEnd_**_*_")};

    DlgObjID() = default;
    explicit DlgObjID(uint64_t id) : mID(id) {}

    uint64_t GetID() const { return mID.mCrc64; }
    void SetID(uint64_t id) { mID = Symbol(id); }

    friend bool operator==(const DlgObjID& a, const DlgObjID& b) { return a.mID == b.mID; }
    // Ordered by the unsigned 64-bit value.
    friend bool operator<(const DlgObjID& a, const DlgObjID& b) { return a.mID.mCrc64 < b.mID.mCrc64; }
};
