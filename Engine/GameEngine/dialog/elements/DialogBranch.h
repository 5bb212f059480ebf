#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogElementKind.h"
#include "dialog/elements/DialogItem.h"

// A branch of a dialog: its items by id, the items run on entering and
// leaving it, and its scripts.
class DialogBranch : public DialogElementKind<DialogBranch> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Branch.prop";

    // A branch made for a resource takes the editor's background chore
    // setting; one made for loading takes the file's.
    explicit DialogBranch(DialogResource* owner = nullptr);

    // The three item lists, as GetItemKind and CopyItemIn number them.
    enum ItemKind : int { eEnterItems = 0, eExitItems = 1, eItems = 2 };

    // ---- items (null or -1 when there is no such one) ----
    DArray<int>& GetList(int kind);
    const DArray<int>& GetList(int kind) const;
    Ptr<DialogItem> GetItemIn(int kind, int index) const;
    Ptr<DialogItem> GetItem(int index) const { return GetItemIn(eItems, index); }
    Ptr<DialogItem> GetEnterItem(int index) const { return GetItemIn(eEnterItems, index); }
    Ptr<DialogItem> GetExitItem(int index) const { return GetItemIn(eExitItems, index); }
    // The first of that name in the list, ignoring case.
    Ptr<DialogItem> FindItemIn(int kind, const String& name) const;
    Ptr<DialogItem> FindItem(const String& name) const { return FindItemIn(eItems, name); }
    Ptr<DialogItem> FindEnterItem(const String& name) const { return FindItemIn(eEnterItems, name); }
    Ptr<DialogItem> FindExitItem(const String& name) const { return FindItemIn(eExitItems, name); }
    int IndexOfItemIn(int kind, const Ptr<DialogItem>& item) const;
    int IndexOfItem(const Ptr<DialogItem>& item) const { return IndexOfItemIn(eItems, item); }
    int IndexOfEnterItem(const Ptr<DialogItem>& item) const { return IndexOfItemIn(eEnterItems, item); }
    int IndexOfExitItem(const Ptr<DialogItem>& item) const { return IndexOfItemIn(eExitItems, item); }
    bool ContainsItemID(int id) const;
    // The list that holds the item: enter, else exit, else (also for an
    // item in none) the items.
    int GetItemKind(const Ptr<DialogItem>& item) const;
    // A new item of the resource at the end of the list, named "item N",
    // "Enter N" or "Exit N" for the first N the list has not; null without
    // a resource.
    Ptr<DialogItem> AddItemTo(int kind);
    Ptr<DialogItem> AddItem() { return AddItemTo(eItems); }
    Ptr<DialogItem> AddEnterItem() { return AddItemTo(eEnterItems); }
    Ptr<DialogItem> AddExitItem() { return AddItemTo(eExitItems); }
    // A copy of an item of any resource into the list of that kind, under
    // its name or, while any of the three lists has that name, the name
    // followed by 1, 2, ...; null for no source or another kind.
    Ptr<DialogItem> CopyItemIn(const Ptr<DialogItem>& source, int kind);
    // The item leaves the list and the resource; false when absent.
    bool RemoveItemFrom(int kind, const Ptr<DialogItem>& item);
    bool RemoveItem(const Ptr<DialogItem>& item) { return RemoveItemFrom(eItems, item); }
    bool RemoveEnterItem(const Ptr<DialogItem>& item) { return RemoveItemFrom(eEnterItems, item); }
    bool RemoveExitItem(const Ptr<DialogItem>& item) { return RemoveItemFrom(eExitItems, item); }
    bool RemoveAnyItem(const Ptr<DialogItem>& item);
    void RemoveItemAt(int kind, int index);
    bool RemoveLastItemOf(int kind);
    bool RemoveLastItem() { return RemoveLastItemOf(eItems); }
    bool RemoveLastEnterItem() { return RemoveLastItemOf(eEnterItems); }
    bool RemoveLastExitItem() { return RemoveLastItemOf(eExitItems); }
    // In the list that holds it (items, enter, exit), one place towards the
    // front (earlier) or the back; false when absent or at that end.
    bool MoveItem(const Ptr<DialogItem>& item, bool earlier);
    // The base followed by the first n from 1 that names no item of the list,
    // ignoring case.
    String UniqueItemName(int kind, const String& base) const;

    // ---- the element ----
    String GetName(bool) override { return mName; }
    // Children: the enter items, the exit items, then the items.
    void CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse) override;
    void RefreshStyleGuides(void* reference, int value, bool refresh) override;
    void ApplyStyleOverrides(const Map<String, StyleGuideRef>& inherited) override;
    bool HasUIDs() override;
    // True (moved or not) when the item is this branch's.
    bool MoveChild(int id, bool earlier) override;
    // Removes the items of each list from the resource, the last first.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // The base part, name, scripts and chore flag, and new copies of the
    // source's enter, exit and other items.
    void CopyFrom(const DialogBranch& source);

    // The members; reading moves the older single enter and exit items into
    // their lists.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DialogBranch"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    DArray<int> mItems;
    int mEnterItemID = 0;
    int mExitItemID = 0;
    DArray<int> mEnterItems;
    DArray<int> mExitItems;
    String mEnterScript;
    String mExitScript;
    bool mPersistBGChore = false;
};
