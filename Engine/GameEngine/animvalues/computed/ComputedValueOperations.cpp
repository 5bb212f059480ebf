/*
 * Creates computed values for callers that hold only a type description: registration installs the
 * creating operation per type, and CreateComputedValue runs it through a request record.
 */
#include "animvalues/computed/ComputedValueOperations.h"

#include "animvalues/PhonemeKey.h"
#include "meta/MathTypeDescriptions.h"

MetaOpResult MetaOperation_ReturnZero(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

ComputedValueBase* CreateComputedValue(MetaClassDescription* valueType, const void* initialValue)
{
    if (!valueType)
        return nullptr;
    CreateComputedValueRequest request;
    request.mpInitialValue = initialValue;
    // No object is passed, since the type alone selects the operation; the fallback's answer turns
    // into null here.
    if (PerformMetaOperation(nullptr, valueType, nullptr, eMetaOpCreateComputedValue, &MetaOperation_ReturnZero,
                             &request) != eMetaOp_Succeed)
        return nullptr;
    // Still null when the pool gave no block, because the operation succeeds even then.
    return request.mpResult;
}

void RegisterComputedValueOperations()
{
    InstallComputedValueOperation<Vector3>();
    InstallComputedValueOperation<Quaternion>();
    InstallComputedValueOperation<Transform>();
    InstallComputedValueOperation<float>();
    InstallComputedValueOperation<int>();
    InstallComputedValueOperation<bool>();
    InstallComputedValueOperation<String>();
    InstallComputedValueOperation<Color>();
    InstallComputedValueOperation<PhonemeKey>();
    InstallComputedValueOperation<Polar>();
}
