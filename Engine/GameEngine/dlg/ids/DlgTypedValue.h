#pragma once

#include "core/text/String.h"

class DlgObjIDOwner;
class MetaClassDescription;
class MetaStream;

// The stored form of an owned polymorphic dialog object (a node, a child, a
// condition): its class Symbol, then the object by its own Serialize.
// Writing only: false, with nothing written, on a reading stream.
bool SerializeTypedValue(MetaStream* stream, DlgObjIDOwner* object);

// Reads one such object, which must be of class `base` or derived from it.
// Answers its `base` part, or null with the reason in `problem` (the class
// is unknown, not a `base`, cannot be made or its data cannot be read);
// nothing is left over on failure.
void* ReadTypedValue(MetaStream* stream, MetaClassDescription* base, String& problem);

// A new object of the same class as the whole object, copied through its
// description: the copy shares nothing with the source. Null when the class
// cannot be copied.
void* CopyDlgObject(void* whole, MetaClassDescription* type);
// Deletes an object made by ReadTypedValue, CopyDlgObject or a description's
// New, whichever part of it is given.
void DeleteDlgObject(DlgObjIDOwner* object);
