#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteCursor.h"
#include "core/String.h"
#include "core/Symbol.h"

// Bodies of the operations the Symbol type description installs; the
// reflection layer wraps them (and adds the type's version entry to a stream
// it writes).

bool SymbolEquivalence(const Symbol& a, const Symbol& b);
// From a String source; other source types take the default conversion.
void SymbolConvertFromString(Symbol& out, const String& source);
// A Symbol keeps no text: the output is always empty.
void SymbolToString(const Symbol& symbol, String& out);
// Null input gives the empty Symbol.
void SymbolFromString(Symbol& out, const String* text);

// Serialized form: 8 bytes of mCrc64, little-endian, then an empty debug name
// (32-bit length 0): 12 bytes when written.
void SymbolSerializeWrite(const Symbol& symbol, std::vector<uint8_t>& out);
// Reads the 8 bytes and skips the debug name when the stream carries debug
// names. False on a short stream; the Symbol and the cursor are then unchanged.
bool SymbolSerializeRead(Symbol& symbol, ByteCursor& in, bool streamHasDebugNames);
