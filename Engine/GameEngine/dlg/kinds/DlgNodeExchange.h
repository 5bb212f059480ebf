#pragma once

#include <memory>

#include "animation/chores/Chore.h"
#include "containers/DCArray.h"
#include "dlg/kinds/DlgNodeKind.h"
#include "dlg/lines/DlgLineCollection.h"
#include "dlg/notes/NoteCollection.h"
#include "resource/Handle.h"

class MetaStream;

// Lines of dialogue and notes, in the order of its entries, played with a
// chore. The node owns its line and note collections, made on first need;
// bits of mFlags say which exist, and the stored form carries each after the
// node's members. Its own members are stored before its node part.
class DlgNodeExchange : public DlgNodeKind<DlgNodeExchange> {
public:
    static constexpr int kType = 4;
    static constexpr uint32_t kClassFlags = 0x51;
    static constexpr const char* kDisplayName = "Exchange";

    // mFlags bits: which collections the node has.
    enum : uint32_t { eHasNotes = 0x1, eHasLines = 0x2 };

    // One line or note of the exchange, by its id in its collection. Other
    // types may occur; the node leaves them alone.
    struct Entry {
        enum : int32_t { eLine = 1, eNote = 2 };

        static const char* GetMetaTypeName() { return "DlgNodeExchange::Entry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        int32_t mID = 0;
        int32_t mType = 0;
    };

    DlgNodeExchange() = default;
    // Copies of the source's collections, not shared ones.
    DlgNodeExchange(const DlgNodeExchange& other);

    // The text references of every line; the number of lines (0 without a
    // line collection).
    int CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out) override;

    // The collection, made empty (and its bit set) when there is none.
    NoteCollection* GetNotes();
    DlgLineCollection* GetLines();
    // The line of that id, or null; makes the line collection when absent.
    Ptr<DlgLine> GetLine(int id);
    bool HasNotes() const { return mpNotes != nullptr; }
    bool HasLines() const { return mpLines != nullptr; }
    // Appends the ids of the entries of that type in entry order; the count
    // appended.
    int GetEntriesOfType(int type, DCArray<int>& ids) const;
    // Removes the line and note entries whose line or note the node does not
    // hold; the others keep their order.
    void RemoveDanglingEntries();

    // The members, then the note and line collections whose bits are set. An
    // empty collection is left out of the stored form, and with it the
    // entries that named into it; the node itself is left as it was. Reading
    // replaces the node's collections.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    // The members, then the collections.
    static MetaOpResult MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DlgNodeExchange"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    float mPriority = 9900.0f;
    Handle<Chore> mhChore;
    DCArray<Entry> mEntries;

private:
    bool Write(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream);
    bool Read(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream);
    template <class Collection>
    bool ReadCollection(std::unique_ptr<Collection>& slot, uint32_t bit, const char* what, MetaStream* stream);

    // Destroyed before the entries and the chore.
    std::unique_ptr<NoteCollection> mpNotes;
    std::unique_ptr<DlgLineCollection> mpLines;
};
