#pragma once

#include <cstdint>

#include "animvalues/AnimationValueSerializeContext.h"
#include "core/codec/BitBuffer.h"
#include "meta/MetaStream.h"

// How a bit-packed curve stores its two bit streams (values, then key
// times): each a byte count, one byte or 255 followed by a u16 that replaces
// it, then that many bytes, which are taken into the animation's key-data
// arena and stay there.
namespace PackedKeyStreams {

// One stream: its bytes in the arena (null when it has none). False, with
// the value refused on the console and the stream failed, when the stream or
// the arena cannot hold it or the format has no arena.
bool Read(AnimationValueSerializeContext& context, const char* className, uint8_t*& data, uint32_t& bytes);

// One stream as Read takes it back, its bytes counted into the arena. False,
// with nothing written, when it is longer than the format can say (65 535 bytes).
bool Write(AnimationValueSerializeContext& context, const BitBuffer& bits);

} // namespace PackedKeyStreams
