/*
 * Implements creation, copying, destruction and streaming of strings as plain functions over
 * untyped pointers. StringNew and StringDelete pair heap memory with the object's lifetime, while
 * the construct and destroy functions work in memory the caller owns.
 */
#include "core/StringOps.h"

#include <new>

#include "core/CRC32.h"
#include "core/Heap.h"

void* StringNew()
{
    void* mem = Heap::Alloc(sizeof(String));
    return mem ? new (mem) String() : nullptr;
}

void StringDelete(void* object)
{
    if (!object)
        return;
    // The block came from Heap::Alloc with placement new, so the destructor must be run by hand
    // before the memory goes back.
    static_cast<String*>(object)->~String();
    Heap::Free(object);
}

void StringConstruct(void* where) { new (where) String(); }

void StringCopyConstruct(void* where, const void* source) { new (where) String(*static_cast<const String*>(source)); }

void StringDestroy(void* object) { static_cast<String*>(object)->~String(); }

bool DebugStringObjectState(const DebugString& text, uint32_t& crc)
{
    crc = CRC32(crc, text.data(), text.size());
    return true;
}

void DebugStringConvertFrom(DebugString& out, const String& source) { out.assign(source); }

void DebugStringSerializeWrite(std::vector<uint8_t>& out) { out.insert(out.end(), 4, uint8_t{0}); }

bool DebugStringSerializeRead(ByteCursor& in, bool streamHasDebugNames)
{
    if (!streamHasDebugNames)
        return true;
    // Kept because ReadU32 may succeed before Skip fails: a length of 3 with 2 bytes left must
    // also give back the 4 length bytes.
    ByteCursor start = in;
    uint32_t length = 0;
    if (!in.ReadU32(length) || !in.Skip(length)) {
        in = start;
        return false;
    }
    return true;
}
