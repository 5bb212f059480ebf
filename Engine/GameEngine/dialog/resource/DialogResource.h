#pragma once

#include <cstdint>
#include <unordered_map>

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/elements/DialogText.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Ptr.h"

class MetaStream;

// One file of classic dialogs ("dlg"): every dialog, branch, item, exchange,
// line and text of it in six tables keyed by id, one id space per kind, and
// the ordered top-level lists of dialogs, solo items and free texts. The
// tables own their elements (a Ptr counts nothing); elements name each other
// by id and reach the resource through their owner pointer. Main thread only.
class DialogResource {
public:
    static constexpr int kMaxID = 0x7FFFFFFF;

    DialogResource() = default;
    DialogResource(const DialogResource&) = delete;
    DialogResource& operator=(const DialogResource&) = delete;
    ~DialogResource();

    const String& GetResourceName() const { return mName; }

    // ---- lookups ----
    Ptr<DialogDialog> GetResDialog(int id) const { return Get(mResDialogs, id); }
    Ptr<DialogBranch> GetResBranch(int id) const { return Get(mResBranches, id); }
    Ptr<DialogItem> GetResItem(int id) const { return Get(mResItems, id); }
    Ptr<DialogExchange> GetResExchange(int id) const { return Get(mResExchanges, id); }
    Ptr<DialogLine> GetResLine(int id) const { return Get(mResLines, id); }
    Ptr<DialogText> GetResText(int id) const { return Get(mResTexts, id); }
    DialogItem* GetItem(int id) const { return GetResItem(id).get(); }
    // By name ignoring case, in the order of the top-level lists.
    Ptr<DialogDialog> FindDialog(const String& name) const;
    Ptr<DialogItem> FindSoloItem(const String& name, bool onlyVisible) const;
    Ptr<DialogText> FindText(const String& name) const;
    // The first branch in id order whose name matches, ignoring case.
    DialogBranch* FindBranchByName(const String& name) const;
    Ptr<DialogDialog> GetDialogAt(int index) const { return GetResDialog(mDialogs[index]); }
    Ptr<DialogItem> GetSoloItemAt(int index) const { return GetResItem(mSoloItems[index]); }
    Ptr<DialogText> GetTextAt(int index) const { return GetResText(mTexts[index]); }
    // The first element of that mUID: dialogs, then branches, items,
    // exchanges, lines and texts, each in id order; null for 0 or none.
    DialogBase* FindElementByOwnID(uint32_t uid) const;
    Ptr<DialogDialog> FindDialogByOwnID(int uid) const { return FindByOwnID(mResDialogs, uid); }
    Ptr<DialogBranch> FindBranchByOwnID(int uid) const { return FindByOwnID(mResBranches, uid); }
    Ptr<DialogItem> FindItemByOwnID(int uid) const { return FindByOwnID(mResItems, uid); }
    Ptr<DialogExchange> FindExchangeByOwnID(int uid) const { return FindByOwnID(mResExchanges, uid); }
    Ptr<DialogLine> FindLineByOwnID(int uid) const { return FindByOwnID(mResLines, uid); }
    Ptr<DialogText> FindTextByOwnID(int uid) const { return FindByOwnID(mResTexts, uid); }
    Ptr<DialogDialog> FindDialogByTaskID(uint32_t task) const;
    Ptr<DialogItem> FindItemByTaskID(uint32_t task) const;
    // The id under which that very object is stored; 0 when it is not.
    int FindDialogID(const DialogDialog* dialog) const { return FindID(mResDialogs, dialog); }
    int FindItemID(const Ptr<DialogItem>& item) const { return FindID(mResItems, item.get()); }
    int FindTextID(const Ptr<DialogText>& text) const { return FindID(mResTexts, text.get()); }
    int FindExchangeID(const DialogExchange* exchange) const { return FindID(mResExchanges, exchange); }
    // The element's key in its kind's table; 0 when it is not there.
    int GetID(const DialogBase& element) const;
    bool SanityCheck() const { return true; }

    // ---- ids ----
    int NextDialogID() { return NextID(mResDialogs, miNextDialogID); }
    int NextBranchID() { return NextID(mResBranches, miNextBranchID); }
    int NextItemID() { return NextID(mResItems, miNextItemID); }
    int NextExchangeID() { return NextID(mResExchanges, miNextExchangeID); }
    int NextLineID() { return NextID(mResLines, miNextLineID); }
    int NextTextID() { return NextID(mResTexts, miNextTextID); }
    // Advanced first, wrapping to 1; no check of use.
    int NextChoreID();

    // ---- creation: each returns the new id and leaves the top-level lists
    // to the caller ----
    int NewDialog(Ptr<DialogDialog>* out = nullptr);
    int NewSoloItem(Ptr<DialogItem>* out, const String& name);
    int NewText(Ptr<DialogText>* out, const String& name);
    int NewLine(Ptr<DialogLine>* out = nullptr);
    // Copies of the source element, deep: children get new ids of their own.
    int AddResDialog(const DialogDialog* source, Ptr<DialogDialog>* out = nullptr);
    int NewBranch(Ptr<DialogBranch> source, Ptr<DialogBranch>* out = nullptr);
    int NewItem(Ptr<DialogItem> source, Ptr<DialogItem>* out = nullptr);
    int NewExchange(Ptr<DialogExchange> source, Ptr<DialogExchange>* out = nullptr);
    int NewLine(Ptr<DialogLine> source, Ptr<DialogLine>* out);
    int NewTextElement(Ptr<DialogText> source, Ptr<DialogText>* out = nullptr);

    // ---- removal: the element leaves its table, removes its children, and
    // is deleted; an absent id only updates the top-level list ----
    void RemoveResDialog(int id);
    void RemoveResBranch(int id) { EraseBranchEntry(id); }
    void RemoveResItem(int id);
    void RemoveResExchange(int id) { EraseExchangeEntry(id); }
    void RemoveResLine(int id) { EraseLineEntry(id); }
    void RemoveResText(int id);
    void RemoveDialogByName(const String& name);
    void RemoveDialogByUID(uint32_t uid);
    void RemoveSoloItemByName(const String& name);
    void RemoveItemByUID(uint32_t uid);
    void RemoveTextByName(const String& name);
    void EraseDialogEntry(int id);
    void EraseBranchEntry(int id);
    void EraseItemEntry(int id);
    void EraseExchangeEntry(int id);
    void EraseLineEntry(int id);
    void EraseTextEntry(int id);
    // Every element of the kind deleted without RemoveChildren; the counter
    // and the lists stay.
    void DeleteAllDialogs();
    void DeleteAllBranches();
    void DeleteAllItems();
    void DeleteAllExchanges();
    void DeleteAllLines();
    void DeleteAllTexts();
    // Deletes every element, kind by kind; lists and counters stay.
    void Clear();

    // ---- the top-level lists ----
    // One place towards the front (earlier) or the back; false when nothing
    // moved.
    bool MoveDialog(const DialogDialog* dialog, bool earlier);
    bool MoveSoloItem(const Ptr<DialogItem>& item, bool earlier);
    bool MoveText(const Ptr<DialogText>& text, bool earlier);
    // The base followed by the smallest n from 1 that no element of the list
    // bears as its name, ignoring case.
    static void MakeUniqueDialogName(DCArray<Ptr<DialogDialog>> dialogs, const String& base, String& out);
    static void MakeUniqueItemName(DCArray<Ptr<DialogItem>> items, const String& base, String& out);
    static void MakeUniqueTextName(DCArray<Ptr<DialogText>> texts, const String& base, String& out);

    // ---- walks in id order ----
    // The language-resource ids the elements report, each added once.
    void CollectFromDialogs(DArray<int>* ids, int skipOwn, int recurse);
    void CollectFromBranches(DArray<int>* ids, int skipOwn, int recurse);
    void CollectFromItems(DArray<int>* ids, int skipOwn, int recurse);
    void CollectFromExchanges(DArray<int>* ids, int skipOwn, int recurse);
    void CollectFromLines(DArray<int>* ids, int skipOwn, int recurse);
    void CollectFromTexts(DArray<int>* ids, int skipOwn, int recurse);
    void BroadcastToDialogs(Map<int, int>& counts);
    void BroadcastToBranches(Map<int, int>& counts);
    void BroadcastToItems(Map<int, int>& counts);
    void BroadcastToExchanges(Map<int, int>& counts);
    void BroadcastToLines(Map<int, int>& counts);
    void BroadcastToTexts(Map<int, int>& counts);
    // The ids of the first table that no element of the second refers to.
    // One pass over each table: the referred ids are gathered first.
    static void CollectUnreferencedBranchIDs(const Map<int, Ptr<DialogBranch>>& branches,
                                             const Map<int, Ptr<DialogDialog>>& dialogs, DArray<int>* out);
    static void CollectUnreferencedItemIDs(const Map<int, Ptr<DialogItem>>& items,
                                           const Map<int, Ptr<DialogBranch>>& branches, DArray<int>* out);
    static void CollectUnreferencedExchangeIDs(const Map<int, Ptr<DialogExchange>>& exchanges,
                                               const Map<int, Ptr<DialogItem>>& items, DArray<int>* out);
    static void CollectUnreferencedLineIDs(const Map<int, Ptr<DialogLine>>& lines,
                                           const Map<int, Ptr<DialogExchange>>& exchanges, DArray<int>* out);
    // Drops what nothing lists, kind by kind, with a "Dialog System" line each.
    void RemoveUnreferencedElements();

    // After a load: parent links down from every dialog and solo item, and
    // the rules named after the file and their element.
    void SetParentLinks();
    void NameRules();

    // ---- editing tools (DialogResourceTools.cpp) ----
    // New top-level elements named "dialog N", "item N", "text N" for the
    // first N their list has not, ignoring case; a dialog gets its "START"
    // branch. Each returns the new id.
    int AddDialog(Ptr<DialogDialog>* out = nullptr);
    int AddSoloItem(Ptr<DialogItem>* out = nullptr);
    int AddText(Ptr<DialogText>* out = nullptr);
    // Copies of an element of any resource at the end of the top-level list:
    // under the source's name or, while the name is taken, the name
    // followed by 1, 2, ... (solo items and texts only while the editor's
    // postfix settings are on).
    Ptr<DialogDialog> PasteDialog(const DialogDialog& source);
    Ptr<DialogItem> PasteSoloItem(const Ptr<DialogItem>& source);
    Ptr<DialogText> PasteText(const Ptr<DialogText>& source);
    // The dialog, else the solo item, else the text of that mUID moved in
    // its list; false when none is found or nothing moved.
    bool MoveTopLevel(uint32_t uid, bool earlier);

    // Every language-resource id the elements hold, kind by kind in id
    // order, each once.
    void CollectAllLanguageResourceIDs(DCArray<int>& ids, bool skipOwn);
    void CountAllLanguageResourceRefs(Map<int, int>& counts);
    // How many proxies use the id.
    int CountLanguageResourceIDUses(int id);
    // Marks every id's line shared in the game language database; an id the
    // database lacks is warned about. False, with a line, when there is no
    // database.
    bool ShareAllLanguageResources();
    // Every proxy holding oldId (lines, texts and display texts) gets newId.
    void ReplaceLanguageResourceID(int oldId, int newId);
    // Every proxy whose line the game database holds re-reads its cache.
    void RefreshAllLanguageResources();
    // Scans over every "dlg" file of the search path, each loaded through
    // the cache; one that does not load is skipped.
    static void CollectLanguageResourceIDsInAllResources(DCArray<int>& ids, bool skipOwn);
    static void CountLanguageResourceRefsInAllResources(Map<int, int>& counts);
    static void CollectLanguageResourceIDsPerResource(Map<String, DArray<int>>& byFile, bool skipOwn);
    // Every non-empty line text of the dialogs' branches (enter items, items,
    // exit items) and then the solo items, numbered from 10 in tens.
    void ExportLineTexts(DCArray<String>& out, const uint32_t* options);
    // The chores the exchanges name.
    void CollectChoreNames(Set<String>& names);
    // Re-applies the style overrides from the dialogs and solo items down.
    void UpdateAllActorStyleOverrides();
    void RefreshAllStyleGuides(void* reference, int value);
    // The collect-typed walk: the default collection over the resource's own
    // members, then each element of every kind (dialogs, branches, items,
    // exchanges, lines, texts; each in id order) through its kind's
    // operation, with the request as given.
    static MetaOpResult MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription* pContextDescription, void* pUserData);
    // `source` with the first `what` replaced by `with`.
    static String ReplaceFirst(const String& source, const String& what, const String& with);

    // The file: the members, six counts, then each kind's ids and records.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DialogResource"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Map<int, Ptr<DialogDialog>> mResDialogs;
    Map<int, Ptr<DialogBranch>> mResBranches;
    Map<int, Ptr<DialogItem>> mResItems;
    Map<int, Ptr<DialogExchange>> mResExchanges;
    Map<int, Ptr<DialogLine>> mResLines;
    Map<int, Ptr<DialogText>> mResTexts;
    int miNextDialogID = 1;
    int miNextBranchID = 1;
    int miNextItemID = 1;
    int miNextExchangeID = 1;
    int miNextLineID = 1;
    int miNextTextID = 1;
    int miNextChoreID = 1;
    String mName;
    uint32_t mTaskID = 0;
    int mProjectID = -1;
    String mResourcePath;
    DArray<int> mDialogs;
    DArray<int> mSoloItems;
    DArray<int> mTexts;

private:
    template <class T>
    static Ptr<T> Get(const Map<int, Ptr<T>>& table, int id)
    {
        const Ptr<T>* found = table.Find(id);
        return found ? *found : Ptr<T>();
    }
    template <class T>
    static Ptr<T> FindByOwnID(const Map<int, Ptr<T>>& table, int uid)
    {
        for (const auto& [id, element] : table) {
            if (element && element->mUID == uint32_t(uid))
                return element;
        }
        return Ptr<T>();
    }
    template <class T>
    static int FindID(const Map<int, Ptr<T>>& table, const DialogBase* element)
    {
        if (!element)
            return 0;
        for (const auto& [id, stored] : table) {
            if (stored.get() == element)
                return id;
        }
        return 0;
    }
    template <class T>
    static int NextID(const Map<int, Ptr<T>>& table, int& counter)
    {
        if (counter < 1)
            counter = 1;
        // Every id in use cannot happen: memory runs out long before.
        while (table.Find(counter))
            counter = counter == kMaxID ? 1 : counter + 1;
        return counter;
    }
    template <class T>
    int Store(Map<int, Ptr<T>>& table, int& counter, T* element);
    template <class T>
    void Erase(Map<int, Ptr<T>>& table, int id);
    template <class T>
    void DeleteAll(Map<int, Ptr<T>>& table);
    template <class T>
    void Collect(const Map<int, Ptr<T>>& table, DArray<int>* ids, int skipOwn, int recurse);
    template <class T>
    void Broadcast(const Map<int, Ptr<T>>& table, Map<int, int>& counts);
    template <class T>
    bool Serialize(Map<int, Ptr<T>>& table, uint32_t count, MetaStream& stream, const char* kind);

    void TablesChanged() { mbOwnIDIndexStale = true; }

    // mUID to the first element bearing it, rebuilt after the tables change;
    // a hit is checked against the element, a miss walks the tables.
    mutable std::unordered_map<uint32_t, DialogBase*> mOwnIDIndex;
    mutable bool mbOwnIDIndexStale = true;
    mutable size_t mIndexedCount = 0;
};
