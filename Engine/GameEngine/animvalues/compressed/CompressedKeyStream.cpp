/*
 * Holds the steps of compressed key lists that do not depend on the value type. A read calls
 * CheckKeyCount before taking memory, TakeArena for each arena array, then SerializeValue per key.
 * Refusals go through the context, and the caller must then abandon the list.
 */
#include "animvalues/compressed/CompressedKeyStream.h"

#include "core/text/String.h"
#include "meta/MetaSerialize.h"

namespace CompressedKeyStream {

bool CheckKeyCount(AnimationValueSerializeContext& context, MetaClassDescription* listType, uint32_t keys)
{
    // A lower bound, as value bytes are not counted: 5 keys need 5 * 4 + 2 = 22 bytes. A list that
    // passes can still end early. The 64-bit sum cannot overflow.
    const int64_t needed = int64_t(keys) * 4 + CodeBytes(keys);
    const int64_t left = context.mpStream->GetBytesRemaining();
    if (needed <= left)
        return true;
    context.Refuse(
        listType->GetTypeName().c_str(),
        String::Format("%u keys cannot fit in the %lld bytes left", keys, static_cast<long long>(left)).c_str());
    return false;
}

uint8_t* TakeArena(AnimationValueSerializeContext& context, MetaClassDescription* listType, uint32_t bytes)
{
    if (!context.mpArena && bytes > 0) {
        context.Refuse(
            listType->GetTypeName().c_str(),
            "compressed keys need the animation's key-data arena, which this animation format does not have");
        return nullptr;
    }
    uint8_t* take = context.ArenaAlloc(bytes);
    // Null for 0 bytes is no failure, so it is not refused.
    if (!take && bytes > 0)
        context.Refuse(listType->GetTypeName().c_str(),
                       String::Format("%u bytes of key data do not fit in the arena (%d of %d bytes used)", bytes,
                                      context.mArenaUsed, context.mArenaSize)
                           .c_str());
    return take;
}

void ReportShortRead(AnimationValueSerializeContext& context, MetaClassDescription* listType, uint32_t done,
                     uint32_t keys)
{
    // With done equal to keys, only the tangent codes were cut short.
    context.Refuse(listType->GetTypeName().c_str(),
                   String::Format("stream ended after %u of %u keys", done, keys).c_str());
}

MetaOpResult SerializeValue(MetaStream& stream, void* value, MetaClassDescription* valueType)
{
    return PerformMetaOperation(value, valueType, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, &stream);
}

} // namespace CompressedKeyStream
