/*
 * Tests and applies the keys of one logic item against a target property set: the logic set for
 * the game-logic item, otherwise the properties of the agent the item is named after. TestKeys and
 * PerformActions both walk the item's own keys, look each up in the target and its parents, and
 * read the per-key negate, comparison and action entries, with a default where a key has none.
 * Values are compared and computed through meta operations on their type. SetKeysFrom fills the
 * item and resets those entries.
 */
#include <vector>

#include "animvalues/arithmetic/ArithmeticOperations.h"
#include "dlg/rules/LogicGroup.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "scene/agents/Agent.h"

namespace {

enum ComparisonCode : int { eEqual = 0, eLess = 1, eGreater = 2, eAtMost = 3, eAtLeast = 4 };
enum ActionCode : int { eSet = 0, eAdd = 1, eSubtract = 2 };

// Taken before the walk: writing into a target never touches the item, but
// the walk should not depend on that.
std::vector<Symbol> OwnKeys(const PropertySet& set)
{
    std::vector<Symbol> keys;
    for (const PropertySet::KeyInfo& key : set.mKeyMap)
        keys.push_back(key.mKeyName);
    return keys;
}

// Reads without inserting: a key with no entry gets `otherwise` and the map stays as it was.
template <class V>
V Entry(const Map<Symbol, V>& list, Symbol key, V otherwise)
{
    const V* found = list.Find(key);
    return found ? *found : otherwise;
}

bool Equal(MetaClassDescription* type, const void* value, const void* other)
{
    EquivalenceRequest request;
    request.mpOther = other;
    PerformMetaOperation(const_cast<void*>(value), type, nullptr, eMetaOpEquivalence, &MetaOperation_Equivalence,
                         &request);
    return request.mbEqual;
}

// The target is the left operand: with target 5 and item 3, eGreater holds and eLess does not. An
// unknown code never holds.
bool Ordered(int code, MetaClassDescription* type, const void* target, const void* item)
{
    ComparisonRequest request;
    request.mpOther = item;
    PerformMetaOperation(const_cast<void*>(target), type, nullptr, eMetaOpComparison, &MetaOperation_Comparison,
                         &request);
    switch (code) {
    case eLess: return request.mbLess;
    case eGreater: return request.mbGreater;
    case eAtMost: return request.mbEqual || request.mbLess;
    case eAtLeast: return request.mbEqual || request.mbGreater;
    default: return false;
    }
}

// A negated ordering is the opposite ordering.
int Negated(int code)
{
    // "Less than 3" becomes "at least 3", so a target of exactly 3 passes only the negated test.
    // Codes that are not orderings come back unchanged.
    switch (code) {
    case eLess: return eAtLeast;
    case eAtLeast: return eLess;
    case eGreater: return eAtMost;
    case eAtMost: return eGreater;
    default: return code;
    }
}

} // namespace

// Null when no such agent is found, which makes a test false and an action change nothing.
PropertySet* LogicGroup::LogicItem::GetTarget(const Handle<PropertySet>& logicProps) const
{
    if (mName == kGameLogicItemName)
        return logicProps.GetObject();
    const Ptr<Agent> agent = Agent::FindAgent(Symbol(mName));
    return agent ? agent->GetAgentProps().GetObject() : nullptr;
}

// Without a target or without keys the answer is false. An op of 1 stops at the first key that
// fails, 2 at the first that holds; with another value the last key decides.
bool LogicGroup::LogicItem::TestKeys(const Handle<PropertySet>& logicProps, int op)
{
    PropertySet* target = GetTarget(logicProps);
    if (!target)
        return false;
    bool result = false;
    for (const Symbol key : OwnKeys(*this)) {
        KeyInfo* held = nullptr;
        PropertySet* owner = nullptr;
        target->GetKeyInfo(key, &held, &owner, eLookupParents);
        // A key the lookup does not find fails the whole item at once, even under op 2 with keys
        // still to come.
        if (!held)
            return false;
        const KeyInfo* mine = FindLocalKey(key);
        MetaClassDescription* type = held->mValue.GetType();
        const void* targetValue = held->mValue.GetValue();
        const void* itemValue = mine ? mine->mValue.GetValue() : nullptr;
        // Each operation reads the other value as its own type, so values
        // of different types are never handed to it.
        if (!type || !targetValue || !itemValue || mine->mValue.GetType() != type) {
            // Negation is not applied here: a mismatched type counts as false either way.
            result = false;
        } else {
            const bool negate = Entry(mKeyNegateList, key, false);
            const int code = Entry(mKeyComparisonList, key, int(eEqual));
            // Equality is negated by flipping the answer, an ordering by swapping its code
            // beforehand.
            if (code == eEqual)
                result = Equal(type, itemValue, targetValue) != negate;
            else
                result = Ordered(negate ? Negated(code) : code, type, targetValue, itemValue);
        }
        if (result && op == 2)
            return true;
        if (!result && op == 1)
            return false;
    }
    return result;
}

// Returns whether a value was written, which is what lets a run-once rule go inactive. With target
// 5, item 2 and eSubtract, 3 is computed, differs from 5 and is written; subtracting 0 gives 5
// again, so nothing is written.
bool LogicGroup::LogicItem::PerformActions(const Handle<PropertySet>& logicProps)
{
    PropertySet* target = GetTarget(logicProps);
    if (!target)
        return false;
    bool changed = false;
    for (const Symbol key : OwnKeys(*this)) {
        KeyInfo* held = nullptr;
        PropertySet* owner = nullptr;
        target->GetKeyInfo(key, &held, &owner, eLookupParents);
        const KeyInfo* mine = FindLocalKey(key);
        if (!held || !mine)
            continue;
        MetaClassDescription* type = mine->mValue.GetType();
        const void* targetValue = held->mValue.GetValue();
        const void* itemValue = mine->mValue.GetValue();
        if (!type || !targetValue || !itemValue)
            continue;
        // Setting may replace a value by one of another type; adding and subtracting need equal
        // types, since both operands are read as `type`.
        const bool sameType = held->mValue.GetType() == type;
        const int code = Entry(mKeyActionList, key, int(eSet));
        void* computed = nullptr;
        const void* newValue = nullptr;
        if (code == eSet) {
            newValue = itemValue;
        } else if ((code == eAdd || code == eSubtract) && sameType) {
            computed = type->New();
            if (!computed)
                continue;
            ArithmeticRequest request;
            request.mOperation = code == eAdd ? ArithmeticRequest::eAdd : ArithmeticRequest::eSubtract;
            request.mpRight = itemValue;
            request.mpResult = computed;
            PerformMetaOperation(const_cast<void*>(targetValue), type, nullptr, eMetaOpArithmetic,
                                 &MetaOperation_Arithmetic, &request);
            newValue = computed;
        } else {
            continue;
        }
        // A value of another type is a different value (and is not read as
        // this one).
        if (!sameType || !Equal(type, targetValue, newValue)) {
            KeyInfo* record = nullptr;
            PropertySet* recordOwner = nullptr;
            // The write uses the record and owner of this second lookup, not those found through
            // the parents above.
            target->GetKeyInfo(key, &record, &recordOwner, eLookupCreate);
            if (record) {
                target->SetKeyValueInternal(record, recordOwner, newValue, type);
                changed = true;
            }
        }
        // Freed last, because newValue points at it during the comparison and the write.
        if (computed)
            type->Delete(computed);
    }
    return changed;
}

void LogicGroup::LogicItem::SetKeysFrom(const Handle<PropertySet>& props)
{
    PropertySet* source = props.GetObject();
    if (!source || source == this)
        return;
    ImportKeysFrom(*source, false, false, Handle<PropertySet>());
    // Each key of the source goes back to plain equality, not negated, and a set action; entries
    // of other keys stay as they were.
    for (const Symbol key : OwnKeys(*source)) {
        mKeyNegateList[key] = false;
        mKeyComparisonList[key] = eEqual;
        mKeyActionList[key] = eSet;
    }
}
