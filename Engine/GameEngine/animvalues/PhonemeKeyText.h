#pragma once

#include "animvalues/PhonemeKey.h"
#include "meta/MetaOperationId.h"

// The text forms of a PhonemeKey, which lip sync installs on the key's
// description (InstallPhonemeKeyTextOperations).

// "NAME [FADEIN [HOLD [FADEOUT [CONTRIBUTION]]]]", read by the C library's
// scanf with the format "%255s %f %f %f %f" under the "C" locale, whatever
// the process's: the name up to the first blank (at most 255 characters),
// then up to four numbers; reading stops at the first that does not parse,
// and those not read take 0, 0, 0 and 1. A number below a float's range
// reads as a zero of its sign, one above it as an infinity. False, the key
// untouched, for text without a name.
bool PhonemeKeyFromString(PhonemeKey& key, const char* text);

// FromString (10) with a String as user data, as above; ToString (23)
// always fails: a key has no text form on output, so callers that print
// values get none.
MetaOpResult PhonemeKeyFromStringOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);
MetaOpResult PhonemeKeyToStringOperation(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);

// Both on PhonemeKey's description; installing again changes nothing.
void InstallPhonemeKeyTextOperations();
