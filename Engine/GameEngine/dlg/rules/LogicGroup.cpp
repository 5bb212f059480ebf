/*
 * Manages the structure of logic groups: copying items, finding and adding them by name, tying
 * "Game Logic" items to a property set, repairing nesting, and describing both types to the meta
 * system. Groups contain groups, so the emptiness test, the attach and detach walks and the repair
 * all recurse through mLogicGroups. Attach and detach stop descending at a group that has the
 * "Game Logic" item itself.
 */
#include "dlg/rules/LogicGroup.h"

#include <cstddef>

#include "meta/ContainerDescriptions.h"

const String kGameLogicItemName = "Game Logic";

LogicGroup::LogicItem::LogicItem()
{
    mPropertyFlags.Set(kItemPropertyFlag);
}

LogicGroup::LogicItem::LogicItem(const String& name) : mName(name)
{
    mPropertyFlags.Set(kItemPropertyFlag);
}

// The base starts out default-constructed, and the keys and lists arrive through the assignment,
// so a new member has to be copied in operator= alone.
LogicGroup::LogicItem::LogicItem(const LogicItem& other) : PropertySet()
{
    mPropertyFlags.Set(kItemPropertyFlag);
    *this = other;
}

LogicGroup::LogicItem& LogicGroup::LogicItem::operator=(const LogicItem& other)
{
    if (this == &other)
        return *this;
    // The set's keys are imported through a parameter that is not const, hence the cast. The name
    // and the three per-key maps belong to the item and are copied separately.
    ImportKeysFrom(const_cast<LogicItem&>(other), false, false, Handle<PropertySet>());
    mName = other.mName;
    mKeyNegateList = other.mKeyNegateList;
    mKeyComparisonList = other.mKeyComparisonList;
    mKeyActionList = other.mKeyActionList;
    return *this;
}

bool LogicGroup::IsEmpty() const
{
    if (!mItems.empty())
        return false;
    // Nested groups count by their contents, so a group holding only empty groups is itself empty.
    for (const LogicGroup& group : mLogicGroups) {
        if (!group.IsEmpty())
            return false;
    }
    return true;
}

void LogicGroup::Clear()
{
    mOperator = 1;
    mGroupOperator = 1;
    mType = 1;
    mItems.clear();
    mLogicGroups.Clear();
}

void LogicGroup::AttachLogicProps(const Handle<PropertySet>& logicProps)
{
    if (LogicItem* item = FindItem(kGameLogicItemName)) {
        // The old parents go first, so the new set ends up as the only one. A handle without
        // object info therefore just detaches.
        item->UnlinkFromParents();
        if (logicProps.GetHandleObjectInfo())
            item->AddParent(logicProps, false);
        return;
    }
    for (LogicGroup& group : mLogicGroups)
        group.AttachLogicProps(logicProps);
}

void LogicGroup::DetachLogicProps()
{
    if (LogicItem* item = FindItem(kGameLogicItemName)) {
        item->UnlinkFromParents();
        return;
    }
    for (LogicGroup& group : mLogicGroups)
        group.DetachLogicProps();
}

// Only ever raises changed to true, so the caller must set it to false beforehand. Nested groups
// are repaired first, even if this group then drops them.
void LogicGroup::FixNesting(bool& changed)
{
    for (LogicGroup& group : mLogicGroups) {
        bool nested = false;
        group.FixNesting(nested);
        changed = changed || nested;
    }
    if (!mItems.empty() && mLogicGroups.GetSize() > 0) {
        mLogicGroups.Clear();
        changed = true;
    }
}

LogicGroup::LogicItem* LogicGroup::FindItem(const String& name)
{
    auto it = mItems.find(name);
    return it == mItems.end() ? nullptr : &it->second;
}

LogicGroup::LogicItem* LogicGroup::GetItem(const String& name, bool create)
{
    const String& key = name.empty() ? kGameLogicItemName : name;
    if (LogicItem* item = FindItem(key))
        return item;
    if (!create)
        return nullptr;
    // The item gets its map key as mName, so the two agree for items made here.
    return &mItems.emplace(key, LogicItem(key)).first->second;
}

// Uses the name as given: an empty one stays empty, unlike in GetItem. An existing item is
// overwritten, and mName comes from the item passed in, so it can differ from the key.
void LogicGroup::SetItem(const String& name, const LogicItem& item)
{
    auto it = mItems.find(name);
    if (it != mItems.end())
        it->second = item;
    else
        mItems.emplace(name, item);
}

MetaClassDescription* LogicGroup::LogicItem::DescribeMetaClass(MetaClassDescription* description)
{
    // Static, since the description goes on using this storage. Both array sizes must grow with
    // each added row.
    static MetaMemberDescription sMembers[5];
    static const MetaMemberRow kRows[5] = {
        {"Baseclass_PropertySet", 0, eMetaMember_BaseClass, &GetMetaClassDescription<PropertySet>},
        {"mName", MetaMemberOffset(&LogicItem::mName), 0, &GetMetaClassDescription<String>},
        {"mKeyNegateList", MetaMemberOffset(&LogicItem::mKeyNegateList), 0,
         &GetMetaClassDescription<Map<Symbol, bool>>},
        {"mKeyComparisonList", MetaMemberOffset(&LogicItem::mKeyComparisonList), 0,
         &GetMetaClassDescription<Map<Symbol, int>>},
        {"mKeyActionList", MetaMemberOffset(&LogicItem::mKeyActionList), 0, &GetMetaClassDescription<Map<Symbol, int>>},
    };
    description->mLifecycle = &MetaLifecycle<LogicItem>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* LogicGroup::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[6];
    // The rows follow the declaration order of the members, and the nested groups are described
    // through LogicGroup's own type.
    static const MetaMemberRow kRows[6] = {
        {"mOperator", MetaMemberOffset(&LogicGroup::mOperator), 0, &GetMetaClassDescription<int>},
        {"mItems", MetaMemberOffset(&LogicGroup::mItems), 0, &GetMetaClassDescription<Map<String, LogicItem>>},
        {"mLogicGroups", MetaMemberOffset(&LogicGroup::mLogicGroups), 0, &GetMetaClassDescription<DCArray<LogicGroup>>},
        {"mGroupOperator", MetaMemberOffset(&LogicGroup::mGroupOperator), 0, &GetMetaClassDescription<int>},
        {"mType", MetaMemberOffset(&LogicGroup::mType), 0, &GetMetaClassDescription<int>},
        {"mName", MetaMemberOffset(&LogicGroup::mName), 0, &GetMetaClassDescription<String>},
    };
    description->mLifecycle = &MetaLifecycle<LogicGroup>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}
