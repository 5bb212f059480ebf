#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteCursor.h"
#include "core/DebugString.h"
#include "core/String.h"

// Bodies of the operations the type descriptions of String and DebugString
// install; the reflection layer wraps them.

// Lifecycle of a String: New and Construct give an empty String, Delete and
// Destroy give a long text back to the string allocator.
void* StringNew();
void StringDelete(void* object);
void StringConstruct(void* where);
void StringCopyConstruct(void* where, const void* source);
void StringDestroy(void* object);

// ObjectState: the running CRC-32 continues over the bytes of the text.
bool DebugStringObjectState(const DebugString& text, uint32_t& crc);
// ConvertFrom a String source copies the text.
void DebugStringConvertFrom(DebugString& out, const String& source);
// Serialize never stores or changes the text: writing puts an empty text
// (a 32-bit length 0).
void DebugStringSerializeWrite(std::vector<uint8_t>& out);
// Reading skips one stored text (32-bit length, then the bytes) when the
// stream carries debug names, else reads nothing. False when the stream ends
// before the text does; the cursor is then left where it was.
bool DebugStringSerializeRead(ByteCursor& in, bool streamHasDebugNames);
