/*
 * Describes the math value types to the reflection system: their members by name, offset and type,
 * and for some of them operations for streaming, text and comparison. The operation templates
 * adapt the untyped operation signature to the type's own methods, and a describer installs those
 * its type specializes. Composite types such as the transform and the box install none and rely on
 * the types of their members. The records are function-local statics because the description links
 * to them instead of copying them, so a describer must run once per build, which the getter's
 * built mark ensures.
 */
#include "meta/MathTypeDescriptions.h"

#include <cstddef>

#include "core/text/String.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStream.h"

namespace {

// The value's components as little-endian singles in member order; a short
// read leaves the value as it was (the stream records the failure).
template <class T>
MetaOpResult SerializeComponents(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // For this operation userData is the stream. A missing stream or object makes the call a no-op
    // that still reports success.
    auto* stream = static_cast<MetaStream*>(userData);
    if (!stream || !object)
        return eMetaOp_Succeed;
    // The components pass through a byte buffer, so padding inside T never reaches the stream.
    unsigned char bytes[T::kSerializedSize];
    if (stream->IsWriting()) {
        static_cast<const T*>(object)->WriteBytes(bytes);
        stream->WriteData(bytes, T::kSerializedSize);
    } else if (stream->ReadData(bytes, T::kSerializedSize) == T::kSerializedSize) {
        static_cast<T*>(object)->ReadBytes(bytes);
    }
    // The result says that the operation ran, not that the data arrived.
    return eMetaOp_Succeed;
}

template <class T>
MetaOpResult ToText(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // The text goes into the caller's String; without one, or without an object, nothing is
    // written.
    if (object && userData)
        static_cast<const T*>(object)->ToString(*static_cast<String*>(userData));
    return eMetaOp_Succeed;
}

template <class T>
MetaOpResult FromText(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // The userData slot that carries the output in ToText carries the input here, hence the const.
    if (object && userData)
        static_cast<T*>(object)->FromString(*static_cast<const String*>(userData));
    return eMetaOp_Succeed;
}

// The answer goes into the request's mbEqual, not into the returned result. A missing object on
// either side counts as not equal. Both objects must be of type T, as nothing here checks them.
template <class T>
MetaOpResult Equivalent(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    if (request)
        request->mbEqual = object && request->mpOther &&
                           T::Equivalent(*static_cast<const T*>(object), *static_cast<const T*>(request->mpOther));
    return eMetaOp_Succeed;
}

// Adds records[i] with names[i] at offsets[i], so the arrays must run in the same order and hold
// at least `count` entries. The array order also becomes the member order.
void AddFloatMembers(MetaClassDescription* d, MetaMemberDescription* records, const char* const* names,
                     const size_t* offsets, int count)
{
    for (int i = 0; i < count; ++i)
        d->AddMember(&records[i], names[i], static_cast<uint32_t>(offsets[i]), 0, &GetMetaClassDescription<float>);
}

} // namespace

// Only equivalence is specialized. A request to stream the value or turn it into text finds no
// operation on this type and goes to the fallback the caller passes.
void MetaClassDescriber<Vector2>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sEquivalence;
    static MetaMemberDescription sMembers[2];
    static const char* const kNames[] = {"x", "y"};
    static const size_t kOffsets[] = {offsetof(Vector2, x), offsetof(Vector2, y)};
    d->mFlags |= 0x6;
    d->mLifecycle = &MetaLifecycle<Vector2>::kTable;
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Equivalent<Vector2>);
    AddFloatMembers(d, sMembers, kNames, kOffsets, 2);
}

// With Serialize specialized, the three floats are read or written in one call of kSerializedSize
// bytes instead of member by member. The members are still listed for code that walks them or
// looks them up by name.
void MetaClassDescriber<Vector3>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize, sToString, sFromString, sEquivalence;
    static MetaMemberDescription sMembers[3];
    static const char* const kNames[] = {"x", "y", "z"};
    static const size_t kOffsets[] = {offsetof(Vector3, x), offsetof(Vector3, y), offsetof(Vector3, z)};
    d->mFlags |= 0x6;
    d->mLifecycle = MetaLifecyclePlainOrRecord<Vector3>();
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, SerializeComponents<Vector3>);
    d->InstallSpecializedOperation(&sToString, eMetaOpToString, ToText<Vector3>);
    d->InstallSpecializedOperation(&sFromString, eMetaOpFromString, FromText<Vector3>);
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Equivalent<Vector3>);
    AddFloatMembers(d, sMembers, kNames, kOffsets, 3);
}

void MetaClassDescriber<Quaternion>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sSerialize, sToString, sFromString, sEquivalence;
    // Each record carries its own offset, so walks go x, y, z, w whatever the layout in memory.
    static MetaMemberDescription sMembers[4];
    static const char* const kNames[] = {"x", "y", "z", "w"};
    static const size_t kOffsets[] = {offsetof(Quaternion, x), offsetof(Quaternion, y), offsetof(Quaternion, z),
                                      offsetof(Quaternion, w)};
    d->mFlags |= 0x6;
    d->mLifecycle = MetaLifecyclePlainOrRecord<Quaternion>(); // new values are the identity
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, SerializeComponents<Quaternion>);
    d->InstallSpecializedOperation(&sToString, eMetaOpToString, ToText<Quaternion>);
    d->InstallSpecializedOperation(&sFromString, eMetaOpFromString, FromText<Quaternion>);
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Equivalent<Quaternion>);
    AddFloatMembers(d, sMembers, kNames, kOffsets, 4);
}

// Text and equivalence are specialized but Serialize is not, so streaming is left to the caller's
// fallback. Unlike the vectors, this type adds no class flags.
void MetaClassDescriber<Polar>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sToString, sFromString, sEquivalence;
    static MetaMemberDescription sMembers[3];
    static const char* const kNames[] = {"mR", "mTheta", "mPhi"};
    static const size_t kOffsets[] = {offsetof(Polar, mR), offsetof(Polar, mTheta), offsetof(Polar, mPhi)};
    d->mLifecycle = &MetaLifecycle<Polar>::kTable;
    d->InstallSpecializedOperation(&sToString, eMetaOpToString, ToText<Polar>);
    d->InstallSpecializedOperation(&sFromString, eMetaOpFromString, FromText<Polar>);
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Equivalent<Polar>);
    AddFloatMembers(d, sMembers, kNames, kOffsets, 3);
}

void MetaClassDescriber<Color>::Describe(MetaClassDescription* d)
{
    static MetaOperationDescription sToString, sFromString, sEquivalence;
    static MetaMemberDescription sMembers[4];
    static const char* const kNames[] = {"r", "g", "b", "a"};
    static const size_t kOffsets[] = {offsetof(Color, r), offsetof(Color, g), offsetof(Color, b), offsetof(Color, a)};
    // Framed like Vector3: a member colour is four bare floats.
    d->mFlags |= 0x6;
    d->mLifecycle = &MetaLifecycle<Color>::kTable;
    // Serialize is not installed here, so streaming a colour is left to the caller's fallback,
    // which has the four float members to go by.
    d->InstallSpecializedOperation(&sToString, eMetaOpToString, ToText<Color>);
    d->InstallSpecializedOperation(&sFromString, eMetaOpFromString, FromText<Color>);
    d->InstallSpecializedOperation(&sEquivalence, eMetaOpEquivalence, Equivalent<Color>);
    AddFloatMembers(d, sMembers, kNames, kOffsets, 4);
}

void MetaClassDescriber<Transform>::Describe(MetaClassDescription* d)
{
    static MetaMemberDescription sRot, sTrans;
    d->mLifecycle = &MetaLifecycle<Transform>::kTable;
    // The getter's address is stored, not called, so describing a transform does not yet build the
    // quaternion's description; the member asks for it on first use. Both member types bring their
    // own Serialize, so a member walk moves the seven floats in two operations.
    d->AddMember(&sRot, "mRot", offsetof(Transform, mRot), 0, &GetMetaClassDescription<Quaternion>);
    d->AddMember(&sTrans, "mTrans", offsetof(Transform, mTrans), 0, &GetMetaClassDescription<Vector3>);
}

void MetaClassDescriber<BoundingBox>::Describe(MetaClassDescription* d)
{
    static MetaMemberDescription sMin, sMax;
    // Six bare floats wherever a box is a member.
    d->mFlags |= 0x6;
    d->mLifecycle = MetaLifecyclePlainOrRecord<BoundingBox>();
    // Each corner is handled by the operations of Vector3, so the box needs none of its own.
    d->AddMember(&sMin, "mMin", offsetof(BoundingBox, mMin), 0, &GetMetaClassDescription<Vector3>);
    d->AddMember(&sMax, "mMax", offsetof(BoundingBox, mMax), 0, &GetMetaClassDescription<Vector3>);
}

// Framed in a block as a member: the centre's three floats, then the radius.
void MetaClassDescriber<Sphere>::Describe(MetaClassDescription* d)
{
    static MetaMemberDescription sCenter, sRadius;
    // No class flags are added here, unlike for the box, and so the block frame stays on.
    d->mLifecycle = MetaLifecyclePlainOrRecord<Sphere>();
    d->AddMember(&sCenter, "mCenter", offsetof(Sphere, mCenter), 0, &GetMetaClassDescription<Vector3>);
    d->AddMember(&sRadius, "mRadius", offsetof(Sphere, mRadius), 0, &GetMetaClassDescription<float>);
}

// Reflected in the order left, right, top, bottom (not the memory order), each
// a 32-bit "long".
void MetaClassDescriber<Rect>::Describe(MetaClassDescription* d)
{
    static MetaMemberDescription sLeft, sRight, sTop, sBottom;
    d->mFlags |= 0x2;
    d->mLifecycle = &MetaLifecycle<Rect>::kTable;
    // AddMember appends, so the order of these calls is the reflected order; swapping two of them
    // would swap the values for anything that goes by member order.
    d->AddMember(&sLeft, "left", offsetof(Rect, left), 0, &GetMetaClassDescription<Long32>);
    d->AddMember(&sRight, "right", offsetof(Rect, right), 0, &GetMetaClassDescription<Long32>);
    d->AddMember(&sTop, "top", offsetof(Rect, top), 0, &GetMetaClassDescription<Long32>);
    d->AddMember(&sBottom, "bottom", offsetof(Rect, bottom), 0, &GetMetaClassDescription<Long32>);
}

// Keeps the member order of Rect but with float members, so the shared helper can add them. The
// offsets are listed to match the names, not by position in memory.
void MetaClassDescriber<TRect<float>>::Describe(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static const char* const kNames[] = {"left", "right", "top", "bottom"};
    static const size_t kOffsets[] = {offsetof(TRect<float>, left), offsetof(TRect<float>, right),
                                      offsetof(TRect<float>, top), offsetof(TRect<float>, bottom)};
    d->mFlags |= 0x2;
    d->mLifecycle = &MetaLifecycle<TRect<float>>::kTable;
    AddFloatMembers(d, sMembers, kNames, kOffsets, 4);
}
