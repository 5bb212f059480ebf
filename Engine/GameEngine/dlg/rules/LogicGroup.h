#pragma once

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// A predicate-and-effect group over property sets, kept here as data: its
// records, copies, emptiness and stored form. Evaluating and applying groups
// belongs to the game services (docs/stand-ins.md).
class LogicGroup {
public:
    // One item: the keys to test or apply, and the set they work on ("Game
    // Logic", or an agent's name).
    class LogicItem : public PropertySet {
    public:
        LogicItem();
        explicit LogicItem(const String& name);
        LogicItem(const LogicItem& other);
        LogicItem& operator=(const LogicItem& other);

        static const char* GetMetaTypeName() { return "LogicGroup::LogicItem"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

        String mName;
        Map<Symbol, bool> mKeyNegateList;
        Map<Symbol, int> mKeyComparisonList;
        Map<Symbol, int> mKeyActionList;
    };

    // The item flag every item constructor sets in its property flags.
    static constexpr uint32_t kItemPropertyFlag = 0x20;

    LogicGroup() = default;
    LogicGroup(int op, int type) : mOperator(op), mGroupOperator(op), mType(type) {}

    // No item, and every nested group empty.
    bool IsEmpty() const;
    // Operators and type back to 1, items and nested groups gone; the name stays.
    void Clear();
    // The "Game Logic" item takes the set as its only parent; without one,
    // each nested group is searched.
    void AttachLogicProps(const Handle<PropertySet>& logicProps);
    void DetachLogicProps();
    // A group with items and nested groups at once loses the nested groups;
    // changed becomes true when any group here was repaired.
    void FixNesting(bool& changed);
    LogicItem* FindItem(const String& name);
    // An empty name is "Game Logic"; create makes the item when it is absent.
    LogicItem* GetItem(const String& name, bool create);
    void SetItem(const String& name, const LogicItem& item);

    static const char* GetMetaTypeName() { return "LogicGroup"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int mOperator = 1;
    Map<String, LogicItem> mItems;
    DCArray<LogicGroup> mLogicGroups;
    int mGroupOperator = 1;
    int mType = 1;
    String mName = "0";
};

// The item name that addresses the caller's game-logic set.
extern const String kGameLogicItemName;
