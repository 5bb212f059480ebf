#pragma once

#include "animvalues/singles/SingleValue.h"
#include "meta/MathTypeDescriptions.h"

// A constant rotation stored as one 32-bit CompressedQuaternion code. It
// samples as SingleValue<Quaternion>.
class SingleQuaternionValue : public SingleValue<Quaternion> {
public:
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<SingleQuaternionValue>();
    }

    // Reads and decodes the code; writes the code of the rotation.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "SingleQuaternionValue"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
