#pragma once

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/UID.h"
#include "dlg/notes/Note.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// The notes of a resource by id, and the generator their ids come from. The
// collection owns its notes: the map only points at them.
class NoteCollection : public UID::Generator {
public:
    NoteCollection() = default;
    // Copies of the other's notes under the same ids.
    NoteCollection(const NoteCollection& other);
    NoteCollection& operator=(const NoteCollection& other);
    ~NoteCollection() override;

    MetaClassDescription* GetMetaClassDescription() const override;

    Ptr<Note> GetNote(int id) const;
    // A new empty note under the next id, handed out through out; the id.
    int AddNote(Ptr<Note>* out);
    bool RemoveNote(int id);
    // No note; ids start at 1 again.
    void DeleteAll();
    void GetNoteIds(Set<int>& ids, bool clearFirst) const;
    int GetNumNotes() const { return int(mNotes.size()); }
    bool HasNote(int id) const { return mNotes.count(id) != 0; }

    // The generator, then every note in id order. A read that fails keeps
    // none of what it read.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "NoteCollection"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Map<int, Ptr<Note>> mNotes;
};
