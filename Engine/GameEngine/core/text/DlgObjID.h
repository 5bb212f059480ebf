#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text/String.h"
#include "core/text/Symbol.h"

// The id of an object inside a node-graph dialog: a 64-bit Symbol value.
// A default id is the null id, the Symbol of "_*_**_TheEnd_**_*_", not 0:
// code tests whether an id is set by comparing with GetNullID(), never with 0.
struct DlgObjID {
    Symbol mID{Symbol("_*_**_TheEnd_**_*_")};

    DlgObjID() = default;
    explicit DlgObjID(uint64_t id) : mID(id) {}
    explicit DlgObjID(const String& text) : mID(text) {}

    static const DlgObjID& GetNullID();
    bool IsNull() const { return *this == GetNullID(); }

    uint64_t GetID() const { return mID.mCrc64; }
    void SetID(uint64_t id) { mID = Symbol(id); }

    // A fresh id on every call, never 0 and never the null id: renewed ids
    // must not collide in a dialog's id table.
    void NewID();

    friend bool operator==(const DlgObjID& a, const DlgObjID& b) { return a.mID == b.mID; }
    friend bool operator!=(const DlgObjID& a, const DlgObjID& b) { return !(a == b); }
    // Ordered by the unsigned 64-bit value (high half first).
    friend bool operator<(const DlgObjID& a, const DlgObjID& b) { return a.mID.mCrc64 < b.mID.mCrc64; }
};

// The order of id sets and maps: the unsigned value, high 32 bits first.
struct DlgObjIDLess {
    bool operator()(const DlgObjID& a, const DlgObjID& b) const
    {
        const uint32_t aHigh = uint32_t(a.mID.mCrc64 >> 32), bHigh = uint32_t(b.mID.mCrc64 >> 32);
        if (aHigh != bHigh)
            return aHigh < bHigh;
        return uint32_t(a.mID.mCrc64) < uint32_t(b.mID.mCrc64);
    }
    static const char* GetMetaTypeName() { return "DlgObjIDLess"; }
};

// The hash of the dialog id tables: the low 32 bits.
struct DlgObjIDHash {
    size_t operator()(const DlgObjID& id) const { return size_t(uint32_t(id.mID.mCrc64)); }
};
