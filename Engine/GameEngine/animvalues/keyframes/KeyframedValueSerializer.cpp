/*
 * Reads a keyframed curve straight from the stream in the order the member-wise default stores it:
 * base part, key count, then a head and a value for each key. The functions share no state except
 * the stream position, so they must be called in that order, with the key array's block closed
 * after the last key. Size blocks are opened and closed only when the stream carries them.
 */
#include "animvalues/keyframes/KeyframedValueSerializer.h"

#include <cstdint>

#include "core/console/ConsoleBase.h"
#include "meta/MetaSerialize.h"
#include "meta/SerializedVersionInfo.h"

namespace KeyframedValueSerializer {

namespace {

// Size blocks exist only in streams whose file carries them; the direct read
// opens and closes them as the default writes them, so a block that says
// more or less than its content cannot shift what follows.
void BeginBlockIfAny(MetaStream& stream)
{
    if (stream.HasMemberBlocks())
        stream.BeginBlock();
}

void EndBlockIfAny(MetaStream& stream)
{
    if (stream.HasMemberBlocks())
        stream.EndBlock();
}

bool IsFramed(MetaClassDescription* type)
{
    return !(type->mFlags & eMetaClass_NoSizeBlock);
}

// Time, the one-byte bool form and the tangent mode.
constexpr int64_t kMinKeyHeadBytes = 4 + 1 + 4;

} // namespace

bool UsesDefaultPath(MetaStream& stream, MetaClassDescription* curveType)
{
    if (stream.IsWriting())
        return true;
    const MetaVersionEntry* entry = stream.GetVersionInfo(curveType);
    // Only an equal checksum shows that the stored layout is the one the direct read expects; a
    // missing entry counts as a mismatch.
    return !entry || entry->mVersionCrc != MetaClassDescription::GetSerializedVersionInfo(curveType)->mVersionCrc;
}

MetaOperation ValueSerialize(MetaClassDescription* valueType)
{
    const MetaOperation own = valueType->GetOperation(eMetaOpSerialize);
    return own ? own : &::MetaOperation_Serialize;
}

void ReadBase(MetaStream& stream, AnimationValueInterfaceBase& value)
{
    BeginBlockIfAny(stream); // Baseclass_AnimatedValueInterface<T>
    BeginBlockIfAny(stream); // Baseclass_AnimationValueInterfaceBase
    MetaClassDescription* symbolType = GetMetaClassDescription<Symbol>();
    ValueSerialize(symbolType)(&value.mName, symbolType, nullptr, &stream);
    uint32_t flags = 0;
    // A short read leaves the old flags in place instead of storing a partial word.
    if (stream.ReadData(&flags, sizeof(flags)) == int(sizeof(flags)))
        value.mFlags = flags;
    EndBlockIfAny(stream);
    EndBlockIfAny(stream);
}

void ReadValue(MetaStream& stream, void* value, MetaClassDescription* valueType, MetaOperation serialize)
{
    const bool framed = IsFramed(valueType);
    if (framed)
        BeginBlockIfAny(stream);
    serialize(value, valueType, nullptr, &stream);
    if (framed)
        EndBlockIfAny(stream);
}

int BeginKeys(MetaStream& stream, MetaClassDescription* curveType, MetaClassDescription* valueType)
{
    BeginBlockIfAny(stream); // mSamples
    int32_t count = 0;
    if (stream.ReadData(&count, sizeof(count)) != int(sizeof(count)))
        return 0;
    // The array's block is still open on this return, so EndKeys is due after a count of 0 too.
    if (count <= 0)
        return 0;
    // A lower bound, since the value's own bytes are not counted. The head takes 9 bytes and a
    // framed value's size block 4, so 100 such keys need at least 1300 bytes. The product is taken
    // in 64 bits because a damaged count near the int32 limit would overflow 32.
    const int64_t minKeyBytes = kMinKeyHeadBytes + (IsFramed(valueType) && stream.HasMemberBlocks() ? 4 : 0);
    const int64_t left = stream.GetBytesLeftInBlock();
    if (int64_t(count) * minKeyBytes > left) {
        ConsolePrintf(0, nullptr, "%s: %d keys cannot fit in the %lld bytes left\n", curveType->GetTypeName().c_str(),
                      int(count), static_cast<long long>(left));
        stream.SetFailed();
        return -1;
    }
    return count;
}

void EndKeys(MetaStream& stream)
{
    EndBlockIfAny(stream);
}

void ReadKeyHead(MetaStream& stream, KeyframeSampleBase& key, MetaOperation boolSerialize)
{
    float time = 0.0f;
    if (stream.ReadData(&time, sizeof(time)) == int(sizeof(time)))
        key.mTime = time;
    // Goes through the bool operation because the stored form can vary in length; a fixed one-byte
    // read could shift the tangent mode after it.
    boolSerialize(&key.mbInterpolateToNextKey, GetMetaClassDescription<bool>(), nullptr, &stream);
    int32_t mode = 0;
    if (stream.ReadData(&mode, sizeof(mode)) == int(sizeof(mode)))
        key.mTangentMode = mode;
}

void ReportShortRead(MetaClassDescription* curveType, int done, int count)
{
    ConsolePrintf(0, nullptr, "%s: stream ended after %d of %d keys\n", curveType->GetTypeName().c_str(), done, count);
}

} // namespace KeyframedValueSerializer
