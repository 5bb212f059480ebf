#pragma once

#include "core/object/UID.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// The notes an exchange keeps beside its lines. A stand-in until the game
// services' notes are built (docs/stand-ins.md): it holds no note, so an
// exchange never writes one, and a stored collection cannot be read: its
// Serialize fails the stream with one line naming the type.
class NoteCollection : public UID::Generator {
public:
    MetaClassDescription* GetMetaClassDescription() const override;

    int GetNumNotes() const { return 0; }
    bool HasNote(int) const { return false; }

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "NoteCollection"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
