#pragma once

#include <cstdint>

#include "animvalues/AnimationValueSerializeContext.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStream.h"

// The steps of the compressed key stream that do not depend on the value
// type. The stream of one list: a u16 key count N; per key the value in its
// type's stored form, then the time as a 4-byte float; then (N + 3) / 4
// bytes of 2-bit tangent codes, key 0 in the lowest bits. Times and codes
// (and plain values) are taken from the animation's arena.
namespace CompressedKeyStream {

constexpr uint32_t CodeBytes(uint32_t keys)
{
    return (keys + 3) / 4;
}

// Whether the stream can still hold n keys (each at least its time) and
// their codes; refuses the list with a console line when not.
bool CheckKeyCount(AnimationValueSerializeContext& context, MetaClassDescription* listType, uint32_t keys);

// An arena take for the list, or null with a console line and the stream
// failed: also when the format brings no arena.
uint8_t* TakeArena(AnimationValueSerializeContext& context, MetaClassDescription* listType, uint32_t bytes);

// The console line and stream failure of a list cut short.
void ReportShortRead(AnimationValueSerializeContext& context, MetaClassDescription* listType, uint32_t done,
                     uint32_t keys);

// One value in its type's stored form (its Serialize, or the member-wise
// default), in the stream's direction.
MetaOpResult SerializeValue(MetaStream& stream, void* value, MetaClassDescription* valueType);

} // namespace CompressedKeyStream
