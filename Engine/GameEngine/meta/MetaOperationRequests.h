#pragma once

#include <cstdint>

class MetaClassDescription;

// userData of Equivalence (9).
struct EquivalenceRequest {
    bool mbEqual = false;
    const void* mpOther = nullptr;
};

// userData of Comparison (41): this value against *mpOther.
struct ComparisonRequest {
    bool mbEqual = false;
    bool mbGreater = false;
    bool mbLess = false;
    const void* mpOther = nullptr;
};

// userData of ConvertFrom (6).
struct ConvertFromInfo {
    const void* mpFromObject = nullptr;
    MetaClassDescription* mpFromObjDescription = nullptr;
};

// userData of ObjectState (15): the running CRC-32 of the values folded so far.
struct ObjectStateAccumulator {
    uint32_t mCrc = 0;
};

// userData of CollectTyped (28): every object of the wanted type inside a value.
struct CollectTypedInfo {
    static constexpr uint32_t eCollectDerived = 0x2; // also types derived from mWanted, by their base part

    // The items array grows by doubling, starting at 8.
    struct Results {
        uint32_t mSize = 0;
        uint32_t mCapacity = 0;
        void** mpItems = nullptr;
    };

    explicit CollectTypedInfo(MetaClassDescription* wanted);
    ~CollectTypedInfo();
    CollectTypedInfo(const CollectTypedInfo&) = delete;
    CollectTypedInfo& operator=(const CollectTypedInfo&) = delete;

    // False when the heap gave no room (the object is then not recorded).
    bool Add(void* object);

    Results* mResults = nullptr;
    MetaClassDescription* mWanted = nullptr;
    uint32_t mFlags = 0;
};
