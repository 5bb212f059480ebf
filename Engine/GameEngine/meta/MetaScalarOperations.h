#pragma once

#include <cstdint>
#include <string_view>

#include "meta/MetaOperationId.h"

// Registrations that install, on the built-in value types, String and
// DebugString, the operations in which they differ from the defaults. Each
// installs each record once; a second call changes nothing. The start-up
// registration calls them first, in this order.
void RegisterScalarSerialize();
void RegisterScalarToString();
void RegisterScalarFromString();
// The texts a bool reads from as true; every other text reads as false.
bool IsBoolTrueWord(std::string_view text);
// How an int reads from text, as atoi where int and long are 32 bits: leading
// blanks, an optional sign, the digits up to the first other character (none
// gives 0); a value out of range saturates at INT_MIN or INT_MAX, never wraps.
int32_t ParseCInt(const char* text);
void RegisterScalarEquivalence();
void RegisterScalarComparisons();
// ObjectState of the value types: their bytes (String: its text) folded into
// the running CRC, so values inside containers hash alike in every run.
void RegisterScalarObjectState();
// Serialize and ObjectState of signed 64-bit values, which would otherwise
// write nothing at all; no list of the start-up pass names the type, so it is
// registered apart.
void RegisterSigned64Operations();

// ObjectState of a text (String or DebugString, userData the accumulator):
// the text's bytes folded into the running CRC.
MetaOpResult MetaOperation_TextObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                           MetaMemberDescription* pContextDescription, void* pUserData);
