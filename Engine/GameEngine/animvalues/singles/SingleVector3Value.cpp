/*
 * Turns a serialized 32-bit code into a constant Vector3. Serialization passes the code through
 * the stream first, then either unpacks it or hands the vector to the Vector3 operation. The
 * description routes eMetaOpSerialize here, so the code precedes the vector's own bytes.
 */
#include "animvalues/singles/SingleVector3Value.h"

#include "meta/MetaStream.h"

Vector3 SingleVector3Value::DecodePacked(uint32_t code)
{
    static constexpr float kScales[4] = {1.0f, 1.5f, 2.0f, 0.0f};
    const float s = kScales[code >> 30];
    float axes[3];
    for (int i = 0; i < 3; ++i) {
        const auto v = static_cast<float>((code >> (10 * i)) & 0x3FFu);
        // With s at 1.5, field 0 gives -1.5 and field 1023 gives 1.5. Zero would need 511.5, so an
        // exact zero comes from scale index 3.
        const float a = -s + 2.0f * s * v / 1023.0f;
        axes[i] = a < -s ? -s : (a > s ? s : a);
    }
    return Vector3(axes[0], axes[1], axes[2]);
}

MetaOpResult SingleVector3Value::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                         void* pUserData)
{
    auto* value = static_cast<SingleVector3Value*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!value || !stream)
        return eMetaOp_Fail;
    // When writing, this initial value is what goes out, so the test below takes the full-form
    // path.
    uint32_t code = kFullVectorCode;
    stream->Serialize(&code, 4);
    if (stream->HasFailed())
        return eMetaOp_Fail;
    if (code == kFullVectorCode)
        return PerformMetaOperation(&value->mValue, ::GetMetaClassDescription<Vector3>(), nullptr, eMetaOpSerialize,
                                    &::MetaOperation_Serialize, stream);
    value->mValue = DecodePacked(code);
    return eMetaOp_Succeed;
}

MetaClassDescription* SingleVector3Value::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sBase;
    d->mLifecycle = &AnimatedValueLifecycle<SingleVector3Value>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimationValueInterfaceBase>);
    return d;
}
