#pragma once

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// A predicate-and-effect group over property sets: as a condition it tests
// keys of the sets its items name against the items' values, as an action
// list it writes the items' values into them. A group uses its items or,
// when it has none, its nested groups. Main thread only.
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

        // Tests the item's own keys in Symbol order: op 1 stops at the first
        // false key, op 2 at the first true one, any other op lets the last
        // key decide. A key the target lacks fails the item at once; an item
        // without keys is false.
        bool TestKeys(const Handle<PropertySet>& logicProps, int op);
        // Applies the item's own keys in Symbol order to keys the target
        // already has (set, add, subtract); true when any value changed.
        bool PerformActions(const Handle<PropertySet>& logicProps);
        // Editing: takes the set's keys and values, each tested for
        // equality and set by its action.
        void SetKeysFrom(const Handle<PropertySet>& props);
        // The set the keys work on: the logic set for "Game Logic" (exact
        // case), otherwise the property set of the agent of that name.
        PropertySet* GetTarget(const Handle<PropertySet>& logicProps) const;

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

    // False without a usable logic set; true for an empty group; otherwise
    // the items (or, without items, the nested groups) combined by their
    // operator.
    bool Evaluate(const Handle<PropertySet>& logicProps);
    // Evaluate without the empty-group rule: a nested group with nothing in
    // it counts as false.
    bool EvaluateContents(const Handle<PropertySet>& logicProps);
    // Runs every item (or, without items, every nested group); true when
    // any of them changed a value.
    bool PerformActions(const Handle<PropertySet>& logicProps);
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
    // Editing: the item of that name takes the set's keys, when it has any.
    bool AddItemFrom(const Handle<PropertySet>& props, const String& name);
    // Validation: every key of every "Game Logic" item exists in the logic
    // set (its parents searched).
    bool HasAllLogicKeys(const Handle<PropertySet>& logicProps);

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
