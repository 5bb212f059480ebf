/*
 * Converts, compares and streams a Symbol by its 64-bit mCrc64 alone. The debug name that follows
 * it in a stream is handled by the DebugString functions.
 */
#include "core/SymbolOps.h"

#include "core/StringOps.h"

bool SymbolEquivalence(const Symbol& a, const Symbol& b) { return a.mCrc64 == b.mCrc64; }

void SymbolConvertFromString(Symbol& out, const String& source) { out.SetText(source); }

void SymbolToString(const Symbol&, String& out) { out.clear(); }

void SymbolFromString(Symbol& out, const String* text) { out = text ? Symbol(*text) : Symbol(); }

void SymbolSerializeWrite(const Symbol& symbol, std::vector<uint8_t>& out)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(symbol.mCrc64 >> (8 * i)));
    DebugStringSerializeWrite(out);
}

bool SymbolSerializeRead(Symbol& symbol, ByteCursor& in, bool streamHasDebugNames)
{
    ByteCursor start = in;
    uint64_t value = 0;
    if (!in.ReadU64(value) || !DebugStringSerializeRead(in, streamHasDebugNames)) {
        in = start;
        return false;
    }
    // Stored only once the name has been skipped too, so a failed read leaves the Symbol
    // untouched.
    symbol.mCrc64 = value;
    return true;
}
