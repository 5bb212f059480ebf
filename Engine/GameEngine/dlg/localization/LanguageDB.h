#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "dlg/localization/LanguageLineID.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/localization/LocalizationRegistry.h"
#include "dlg/localization/LocalizeInfo.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/MetaOperationId.h"
#include "meta/TRange.h"

// The per-language database of a dialog: the base name without its last
// extension, "_", the language and ".landb", all lower-cased (ASCII).
String MakeLocalizedName(const String& baseName, const String& language);

// A further (project, database) id space whose lines a database holds too.
struct ProjectDatabaseIDPair {
    uint32_t mProjectID = 0;
    int32_t mDBID = -1;

    bool operator==(const ProjectDatabaseIDPair&) const = default;
    static const char* GetMetaTypeName() { return "ProjectDatabaseIDPair"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// The text database of the node-graph dialogs: lines by id with the
// localization names their variants refer to. Each dialog embeds one; a
// dialog with separate per-language files loads one per language ("landb").
// Every live database is in one process-wide list, the order in which line
// searches fall back; a search that reports its database moves it to the
// head. Main thread only.
class LanguageDB {
public:
    static constexpr const char* kExtension = "landb";
    // mFlags bit: list searches skip the database.
    static constexpr uint32_t eSkipInLookups = 0x1;

    // Appended to the tail of the global list, with the current project.
    LanguageDB();
    // A copy has every stored value and is in no list.
    LanguageDB(const LanguageDB& other);
    LanguageDB& operator=(const LanguageDB&) = delete;
    ~LanguageDB();

    LanguageRes* GetLanguageRes(uint32_t id);
    // True for id 0; else whether one of the expanded ranges holds the id.
    bool InExpandedRanges(uint32_t id) const;
    // The active tag, recomputed with this database's registry (which may
    // gain names) once the mounted content, the language preference or the
    // registry has changed since the last call.
    LocalizeInfo& GetActiveLocalizeInfo();
    // Forgets the lines and the registry; the line counter starts again at 1.
    void Clear();
    // Out of the global list (nothing when it is not in it).
    void UnlinkFromGlobalList();
    // At the list's tail (nothing when it is in it already).
    void LinkToGlobalList();
    bool IsInGlobalList() const { return mbLinked; }
    // Empties what a read fills (the number, counters and ranges too).
    void ClearForRead();

    // Without expanded ranges, the one range {0, 0}.
    void BuildIDRanges(DCArray<TRange<ULong32>>& ranges, bool expanded) const;
    // With all, every non-zero line id, ascending.
    void CollectIDs(Set<ULong32>& ids, bool all) const;

    bool operator==(const LanguageDB& other) const;

    // The line of the id across every database: the lookup map's dialog
    // first, then the list (the matching database, one whose expanded
    // ranges hold it, then every one), following the alias when asked. The
    // out-pointer gets the database of the line returned, or null.
    static LanguageRes* FindLanguageRes(uint32_t id, LanguageDB** outDB = nullptr, bool followAlias = false);
    static void CollectDatabasesWithID(uint32_t id, DCArray<LanguageDB*>& out, bool skipFlagged);

    // The global list, head to tail.
    static LanguageDB* GetListHead() { return spHead; }
    static LanguageDB* GetListTail() { return spTail; }
    static int GetListCount() { return sCount; }
    LanguageDB* GetNextInList() const { return mpNext; }
    LanguageDB* GetPrevInList() const { return mpPrev; }
    // The project number new databases take ("ProjectSetID").
    static void SetCurrentProjectID(uint32_t id) { sCurrentProjectID = id; }
    static uint32_t GetCurrentProjectID() { return sCurrentProjectID; }

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageDB"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t miUniqueID = -1;
    int32_t miNextUniqueID = 1;
    Map<ULong32, LanguageRes> mLanguageResources;
    LocalizationRegistry mRegistry;
    LocalizeInfo mActiveLocalizeInfo;
    uint32_t mProjectID = 0;
    Flags mFlags;
    DCArray<ProjectDatabaseIDPair> mExpandedIDRanges;

private:
    // What the active tag was computed from; a copy starts without one.
    struct ActiveTagSource {
        bool mbValid = false;
        uint64_t mContentGeneration = 0;
        const void* mpNames = nullptr;
        String mLanguage;
        LocalizationRegistry mRegistry;
    };

    void LinkAtTail();
    void LinkAtHead();
    static LanguageRes* FindInList(uint32_t id, LanguageDB** outDB);

public:
    // The three list passes alone (no lookup map, no alias).
    static LanguageRes* FindInListForSearch(uint32_t id, LanguageDB** outDB);

private:
    LanguageDB* mpPrev = nullptr;
    LanguageDB* mpNext = nullptr;
    bool mbLinked = false;
    ActiveTagSource mActiveTagSource;

    static inline LanguageDB* spHead = nullptr;
    static inline LanguageDB* spTail = nullptr;
    static inline int sCount = 0;
    static inline uint32_t sCurrentProjectID = 0;
};
