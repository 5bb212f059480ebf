#pragma once

#include "containers/DCArray.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "meta/DateStamp.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Ptr.h"

class MetaStream;

// An authoring remark carried inside a resource: a named list of text
// entries. Its own id comes from its collection; its entries' ids from the
// note itself. The note owns its entries (a Ptr to them counts nothing).
class Note : public UID::Generator, public UID::Owner {
public:
    class Entry : public UID::Owner {
    public:
        // Stamped now.
        Entry();
        MetaClassDescription* GetMetaClassDescription() const override;
        void* GetObjectAddress() override { return this; }

        static const char* GetMetaTypeName() { return "Note::Entry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        String mAuthor;
        DateStamp mStamp;
        String mCategory;
        String mText;
    };

    Note() = default;
    Note(const Note& other);
    Note& operator=(const Note& other);
    ~Note() override;

    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return this; }

    // A copy of the entry, id included, appended.
    Entry& AddEntryCopy(const Entry& entry);
    void DeleteEntries();

    // The members, then the entries; reading from a ".note" file renames a
    // note whose stored name is not the file's.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "Note"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<Ptr<Entry>> mEntries;
    String mName;

private:
    bool Read(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream);
    bool Write(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream);
};
