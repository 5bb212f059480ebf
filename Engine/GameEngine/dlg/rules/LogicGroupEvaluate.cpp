/*
 * Tests and runs a tree of logic groups against a logic property set. A group that has items works
 * on those alone; only a group without items goes down into its nested groups. A test stops as
 * soon as the operator settles the answer, while actions visit everything. A null set or an empty
 * top group is settled in Evaluate, before the walk starts.
 */
#include "dlg/rules/LogicGroup.h"

namespace {

enum Operator : int { eAnd = 1, eOr = 2 };

// Whether `result` ends a walk combined by `op`.
bool Decides(int op, bool result)
{
    return (op == eAnd && !result) || (op == eOr && result);
}

} // namespace

bool LogicGroup::Evaluate(const Handle<PropertySet>& logicProps)
{
    if (!logicProps.GetObject())
        return false;
    if (IsEmpty())
        return true;
    return EvaluateContents(logicProps);
}

// An empty nested group gives false here, since only Evaluate treats empty as true. With mOperator
// 1 and items that would test true, false, true, the walk stops at the second and returns false.
bool LogicGroup::EvaluateContents(const Handle<PropertySet>& logicProps)
{
    bool result = false;
    if (!mItems.empty()) {
        for (auto& [name, item] : mItems) {
            result = item.TestKeys(logicProps, mOperator);
            if (Decides(mOperator, result))
                break;
        }
        return result;
    }
    for (LogicGroup& group : mLogicGroups) {
        result = group.EvaluateContents(logicProps);
        if (Decides(mGroupOperator, result))
            break;
    }
    return result;
}

// Every item runs; the group changed something when any item did, so a
// run-once rule whose last item changes nothing still goes inactive.
bool LogicGroup::PerformActions(const Handle<PropertySet>& logicProps)
{
    bool changed = false;
    if (!mItems.empty()) {
        // The call stands left of || so that an earlier change never skips it.
        for (auto& [name, item] : mItems)
            changed = item.PerformActions(logicProps) || changed;
        return changed;
    }
    for (LogicGroup& group : mLogicGroups)
        changed = group.PerformActions(logicProps) || changed;
    return changed;
}

bool LogicGroup::AddItemFrom(const Handle<PropertySet>& props, const String& name)
{
    PropertySet* source = props.GetObject();
    if (!source || source->mKeyMap.empty())
        return false;
    LogicItem* item = GetItem(name, true);
    if (!item)
        return false;
    item->SetKeysFrom(props);
    return true;
}

bool LogicGroup::HasAllLogicKeys(const Handle<PropertySet>& logicProps)
{
    if (!mItems.empty()) {
        PropertySet* logic = logicProps.GetObject();
        for (auto& [name, item] : mItems) {
            if (item.mName != kGameLogicItemName)
                continue;
            // A null logic set fails only when some key is asked of it.
            for (const PropertySet::KeyInfo& key : item.mKeyMap) {
                if (!logic || !logic->ExistKey(key.mKeyName, true))
                    return false;
            }
        }
        return true;
    }
    bool result = true;
    for (LogicGroup& group : mLogicGroups)
        result = group.HasAllLogicKeys(logicProps) && result;
    return result;
}
