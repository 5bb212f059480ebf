/*
 * Describes two small types, each wrapping one integer, to the meta system. Each function fills in
 * the description it is handed with a plain lifecycle, the integer as its member and one or two
 * operations that simply report success, then returns it.
 */
#include "renderobjects/meshobject/MeshObjectEnums.h"

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"

namespace {

MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

} // namespace

MetaClassDescription* CameraFacingTypes::DescribeMetaClass(MetaClassDescription* d)
{
    using T = CameraFacingTypes;
    // Handed over by address, so both are static and outlive the call.
    static MetaMemberDescription sMember;
    static MetaOperationDescription sFour;
    d->mLifecycle = &MetaLifecyclePlain<T>::kTable;
    d->AddMember(&sMember, "mCameraFacingType", MetaMemberOffset(&T::mCameraFacingType), 0,
                 &GetMetaClassDescription<int>);
    d->InstallSpecializedOperation(&sFour, eMetaOpFour, &Succeed);
    return d;
}

MetaClassDescription* ZTestFunction::DescribeMetaClass(MetaClassDescription* d)
{
    using T = ZTestFunction;
    static MetaMemberDescription sMember;
    static MetaOperationDescription sOperations[2];
    d->mLifecycle = &MetaLifecyclePlain<T>::kTable;
    d->AddMember(&sMember, "mZTestType", MetaMemberOffset(&T::mZTestType), 0, &GetMetaClassDescription<int>);
    // Each installed operation needs a record of its own, hence the array.
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpFour, &Succeed);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpThirtyFour, &Succeed);
    return d;
}
