#pragma once

#include "core/text/String.h"
#include "meta/MetaOperationId.h"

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

// An owning list of typed objects, as its stored form sees it.
class DlgTypedList {
public:
    virtual ~DlgTypedList() = default;
    virtual int GetCount() = 0;
    virtual DlgObjIDOwner* GetObject(int index) = 0;
    // Deletes every object of the list.
    virtual void Clear() = 0;
    // Takes ownership of an object read (its base part).
    virtual void Append(void* basePart) = 0;
    virtual MetaClassDescription* GetBase() = 0;
};

// The stored form of such a list: a u32 count, then one typed value per
// object. Reading replaces what the list held. Nothing frames an entry, so
// reading stops at the first one that cannot be made: the list is left
// empty, the stream failed, and one line names `what`, the stream and the
// entry's class.
MetaOpResult SerializeTypedList(MetaStream* stream, DlgTypedList& list, const char* what);
