/*
 * Saves and loads a constant rotation as one 4-byte code, and describes the type so that
 * serializing it runs this operation instead of the one SingleValue installs. Only the rotation
 * goes through the stream, not the name or flags.
 */
#include "animvalues/singles/SingleQuaternionValue.h"

#include <cstdint>

#include "core/math/CompressedQuaternion.h"
#include "meta/MetaStream.h"

MetaOpResult SingleQuaternionValue::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void* pUserData)
{
    auto* value = static_cast<SingleQuaternionValue*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!value || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        Quaternion rotation = value->mValue; // encoding normalises its argument
        uint32_t code = CompressedQuaternion::Encode(rotation);
        stream->WriteData(&code, 4);
        return eMetaOp_Succeed;
    }
    uint32_t code = 0;
    // A short read fails before decoding, so mValue keeps its previous rotation.
    if (stream->ReadData(&code, 4) != 4)
        return eMetaOp_Fail;
    CompressedQuaternion::Decode(value->mValue, code);
    return eMetaOp_Succeed;
}

MetaClassDescription* SingleQuaternionValue::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sBase;
    d->mLifecycle = &AnimatedValueLifecycle<SingleQuaternionValue>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    // The member list names AnimationValueInterfaceBase directly, leaving out the
    // SingleValue<Quaternion> level and mValue, which only the serialize operation above handles.
    d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimationValueInterfaceBase>);
    return d;
}
