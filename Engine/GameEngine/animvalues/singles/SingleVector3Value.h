#pragma once

#include <cstdint>

#include "animvalues/singles/SingleValue.h"
#include "meta/MathTypeDescriptions.h"

// A constant Vector3 stored packed: a 32-bit code of three 10-bit fields (x in
// bits 0-9, y, z) over a symmetric range chosen by bits 30-31 (1.0, 1.5, 2.0
// or 0), or the code 0xFFFFFFFF followed by the full vector. It samples as
// SingleValue<Vector3>.
class SingleVector3Value : public SingleValue<Vector3> {
public:
    static constexpr uint32_t kFullVectorCode = 0xFFFFFFFFu;

    // The vector a packed code stands for (not the full-vector code).
    static Vector3 DecodePacked(uint32_t code);

    MetaClassDescription* GetMetaClassDescription() override { return ::GetMetaClassDescription<SingleVector3Value>(); }

    // Reads a packed code or the full form; writes the full form, which every
    // reader takes back.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "SingleVector3Value"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
