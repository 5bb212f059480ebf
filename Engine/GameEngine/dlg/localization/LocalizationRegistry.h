#pragma once

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// Gives each localization name of one language database a small index, 0 to
// 23: bit 8 + index of a text variant's tag (LocalizeInfo) means the variant
// belongs to that localization. Indices are per database. Every change
// writes both maps, so each mirrors the other; a read drops, with one
// warning naming the stream, every stored entry whose index is out of range
// or that the other map does not mirror. Main thread only.
class LocalizationRegistry {
public:
    static constexpr int kMaxLocalizations = 24;

    // The index of the name (exact, case-sensitive), -1 when absent.
    int GetIndex(const String& name) const;
    // The name of the index, or the shared empty String when absent.
    const String& GetName(int index) const;
    // Registers the name at the lowest free index and returns it; a name
    // already registered keeps its index. -1, and nothing changes, when all
    // 24 indices are in use.
    int Add(const String& name);
    void Clear();

    bool operator==(const LocalizationRegistry& other) const
    {
        return mFlagIndexMap == other.mFlagIndexMap && mFlagIndexMapReverse == other.mFlagIndexMapReverse;
    }

    // Serialize (20): both maps member by member; a read replaces what the
    // registry held and keeps only the sound entries.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LocalizationRegistry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Map<String, int> mFlagIndexMap;
    Map<int, String> mFlagIndexMapReverse;

private:
    // Entries out of range or without their mirror go; the number gone.
    int DropUnmirroredEntries();
};
