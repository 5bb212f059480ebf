/*
 * Stores typed values under symbol keys and lets a set see the keys of its parents. Searches try
 * the local map first, then go up the parent list; a PropertySetLookup stamp shared by the whole
 * search keeps a parent reached by two paths from being searched twice. Writes go through
 * GetKeyInfo or CreateKeyInfo to get a record, then through SetKeyValueInternal and NoteValueSet,
 * which pass the change to NotifyKeyChanged. Parent and child lists mirror each other, so links
 * must be made and broken through AddParent, LinkToParents, RemoveParent or the unlink methods.
 * The bulk methods at the end are built from these same steps.
 */
#include "propertyset/PropertySet.h"

#include <algorithm>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "core/memory/TypeBlockPool.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "propertyset/PropertySetWalk.h"

PropertySet::PropertySet() = default;

PropertySet::PropertySet(const PropertySet& other)
{
    // Copies local keys and adopts parents, so the new set also joins its parents' child lists.
    // Callbacks, property flags and the redirect target are not carried over. The const_cast is
    // needed because the import takes its source, and the walk guard on it, by non-const
    // reference.
    ImportKeysFrom(const_cast<PropertySet&>(other), false, true, Handle<PropertySet>());
}

// ---- identity -----------------------------------------------------------------

Handle<PropertySet> PropertySet::GetHandle()
{
    // A set without a record may still be known to a child that lists it as a parent. The first
    // child's list is searched for a record that points here, so that an existing record is used
    // instead of a second one being made.
    if (!mpHandleObjectInfo && !mChildList.empty()) {
        PropertySet* child = mChildList.front();
        for (Handle<PropertySet>& parent : child->mParentList) {
            HandleObjectInfo* record = parent.GetHandleObjectInfo();
            if (record && record->mpObject == this) {
                SetHandleObjectInfo(record);
                break;
            }
        }
    }
    // A new unnamed record is made just for a set without children. If there are children but the
    // first one's list gave no record, the handle returned is empty.
    if (!mpHandleObjectInfo && mChildList.empty()) {
        if (HandleObjectInfo* record = HandleObjectInfo::Create(String(), GetMetaClassDescription<PropertySet>(), this))
            SetHandleObjectInfo(record);
    }
    return Handle<PropertySet>(mpHandleObjectInfo);
}

void PropertySet::SetHandleObjectInfo(HandleObjectInfo* record)
{
    // Null is ignored, so AddChild can pass on whatever record its handle has.
    if (record == mpHandleObjectInfo || !record)
        return;
    // A set keeps the first record it learns.
    if (mpHandleObjectInfo)
        return;
    mpHandleObjectInfo = record;
    // A record made at run time lives as long as the set does.
    if (!record->HasFlag(HandleObjectInfo::eLoadable))
        record->ModifyHandleCount(1);
}

void PropertySet::SetRedirectTarget(const Handle<PropertySet>& target)
{
    mhRedirectTarget = target.GetHandleObjectInfo();
}

// Gives null for a set redirected to itself, so callers treat that as no redirection.
PropertySet* PropertySet::GetRedirectTarget() const
{
    if (!mhRedirectTarget.GetHandleObjectInfo())
        return nullptr;
    PropertySet* target = mhRedirectTarget.GetObject();
    return target == this ? nullptr : target;
}

PropertySet::~PropertySet()
{
    // Tells the code that is running this set's callbacks that the set is gone, through a flag
    // that lives outside the set.
    if (mpDestroyed)
        *mpDestroyed = true;
    // Callbacks running now (one of them is destroying this set) are not
    // touched again, so every entry can go.
    mCallbackWalkDepth = 0;
    // Must run while the record still points here: DetachFromChildren reaches the children's links
    // through a handle to this set.
    Clear();
    Unqueue();
    CancelPendingLoad();
    // Callbacks elsewhere that write into this set go with it.
    GuardedKeyCallback::ReleaseGuard(this);
    // Gives back the handle count that SetHandleObjectInfo took for a record that is not loadable.
    // The object pointer is cleared first, so remaining handles do not lead to a destroyed set,
    // but only if the record still points to this one.
    if (HandleObjectInfo* record = mpHandleObjectInfo; record && !record->HasFlag(HandleObjectInfo::eLoadable)) {
        mpHandleObjectInfo = nullptr;
        if (record->mpObject == this)
            record->SetObject(nullptr);
        record->ModifyHandleCount(-1);
    }
    mhRedirectTarget.Clear();
}

// ---- lookup -------------------------------------------------------------------

void PropertySet::GetKeyInfo(Symbol key, KeyInfo** keyOut, PropertySet** ownerOut, int mode)
{
    *keyOut = nullptr;
    *ownerOut = nullptr;
    // The local map is tried whatever the mode says, and before any redirection. A key already
    // held here is therefore returned even when the set has a redirect target.
    if (KeyInfo* local = FindLocalKey(key)) {
        *keyOut = local;
        *ownerOut = this;
        return;
    }
    // Creation wins over eLookupParents: with both bits set an inherited key is not returned, and
    // a new local record is made that hides it. If the redirect guard refuses entry, the key is
    // made in this set.
    if (mode & eLookupCreate) {
        if (PropertySet* target = GetRedirectTarget()) {
            PropertySetRedirect redirect(*this);
            if (redirect.Entered()) {
                target->GetKeyInfo(key, keyOut, ownerOut, mode);
                return;
            }
        }
        *keyOut = CreateKeyInfo(key);
        *ownerOut = *keyOut ? this : nullptr;
        return;
    }
    if (!(mode & eLookupParents) || mParentList.empty())
        return;
    // Stamping this set first keeps the search from coming back to it through a cycle.
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    FindKeyInfo(key, keyOut, ownerOut, lookup);
}

void PropertySet::FindKeyInfo(Symbol key, KeyInfo** keyOut, PropertySet** ownerOut, PropertySetLookup& lookup)
{
    if (KeyInfo* local = FindLocalKey(key)) {
        *keyOut = local;
        *ownerOut = this;
        return;
    }
    // Returning true from the visitor ends the walk, so the first parent branch that has the key
    // wins, depth first. With parents P and Q, a key held by P's own parent is found before the
    // same key in Q.
    ForEachAvailableParent(*this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) {
        parent.FindKeyInfo(key, keyOut, ownerOut, lookup);
        return *ownerOut != nullptr;
    });
}

bool PropertySet::ExistKey(Symbol key, bool searchParents)
{
    if (FindLocalKey(key))
        return true;
    return searchParents && ExistKeyInParents(key);
}

bool PropertySet::ExistKeyInParents(Symbol key)
{
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    return ForEachAvailableParent(
        *this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) { return parent.FindKey(key, lookup); });
}

bool PropertySet::FindKey(Symbol key, PropertySetLookup& lookup)
{
    if (FindLocalKey(key))
        return true;
    return ForEachAvailableParent(
        *this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) { return parent.FindKey(key, lookup); });
}

// Not a pure query: finding the key also clears its eKeyMark.
bool PropertySet::CheckLocalKey(Symbol key)
{
    KeyInfo* local = FindLocalKey(key);
    if (!local)
        return false;
    local->mFlags.Clear(eKeyMark);
    return true;
}

void* PropertySet::GetBlindKeyValue(Symbol key, bool searchParents)
{
    // A local key without a value yields null here and still hides the parents.
    if (KeyInfo* local = FindLocalKey(key))
        return local->mValue.GetValue();
    if (!searchParents)
        return nullptr;
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    return FindBlindKeyValue(key, lookup);
}

void* PropertySet::FindBlindKeyValue(Symbol key, PropertySetLookup& lookup)
{
    if (KeyInfo* local = FindLocalKey(key))
        return local->mValue.GetValue();
    void* value = nullptr;
    // The walk stops at a value, not at a key. A parent whose record is empty does not stop the
    // search, so the next parent in the list can still supply the value.
    ForEachAvailableParent(*this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) {
        value = parent.FindBlindKeyValue(key, lookup);
        return value != nullptr;
    });
    return value;
}

MetaClassDescription* PropertySet::GetKeyMetaClassDescription(Symbol key)
{
    KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    GetKeyInfo(key, &record, &owner, eLookupParents);
    // Null can mean that no set holds the key, or that the nearest record has no type yet.
    return record ? record->mValue.GetType() : nullptr;
}

PropertySet* PropertySet::FindKeyOwner(Symbol key)
{
    if (FindLocalKey(key))
        return this;
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    return FindKeyOwner(key, lookup);
}

PropertySet* PropertySet::FindKeyOwner(Symbol key, PropertySetLookup& lookup)
{
    if (FindLocalKey(key))
        return this;
    PropertySet* owner = nullptr;
    ForEachAvailableParent(*this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) {
        owner = parent.FindKeyOwner(key, lookup);
        return owner != nullptr;
    });
    return owner;
}

Handle<PropertySet> PropertySet::GetKeyOwner(Symbol key)
{
    PropertySet* owner = FindKeyOwner(key);
    // GetHandle may create a record for the owner, so asking for the owner of a key can change
    // that set.
    return owner ? owner->GetHandle() : Handle<PropertySet>();
}

// The set farthest up the first branch that holds the key: where the key was
// first defined, not the nearest set that overrides it.
Handle<PropertySet> PropertySet::GetParentHoldingKey(Symbol key)
{
    Handle<PropertySet> holder;
    const bool found = ForEachAvailableParent(*this, [&](PropertySet& parent, Handle<PropertySet>& handle) {
        if (!parent.ExistKey(key, true))
            return false;
        // Climbs while something above the parent still holds the key. If A is the parent of B, B
        // the parent of C, and all three hold the key, a call on C goes to B, sees that A has it
        // too, and returns the handle to A.
        holder = parent.ExistKeyInParents(key) ? parent.GetParentHoldingKey(key) : handle;
        return true;
    });
    if (found)
        return holder;
    // No ancestor has the key, so this set is its origin if it holds it; otherwise the handle is
    // empty.
    return FindLocalKey(key) ? GetHandle() : Handle<PropertySet>();
}

void PropertySet::GetKeys(Set<Symbol>& out, bool recursive)
{
    if (!recursive) {
        for (KeyInfo& key : mKeyMap)
            out.insert(key.mKeyName);
        return;
    }
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    CollectKeys(out, lookup);
}

void PropertySet::CollectKeys(Set<Symbol>& out, PropertySetLookup& lookup)
{
    for (KeyInfo& key : mKeyMap)
        out.insert(key.mKeyName);
    ForEachAvailableParent(*this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) {
        parent.CollectKeys(out, lookup);
        // False keeps the walk going, since the keys of every reachable parent are wanted; the
        // output set drops duplicates.
        return false;
    });
}

// Depth first, each ancestor once, in the order first met.
void PropertySet::CollectAncestors(std::vector<PropertySet*>& out, PropertySetLookup& lookup)
{
    ForEachAvailableParent(*this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) {
        out.push_back(&parent);
        parent.CollectAncestors(out, lookup);
        return false;
    });
}

// Ancestors are told apart by object: sets made in code share the empty name.
int PropertySet::GetNumKeys(bool recursive)
{
    // The recursive result adds up map sizes, so an overridden key counts once per set that holds
    // it. With 3 keys here and 5 in a parent, 2 of them shared, the result is 8, while a recursive
    // GetKeys collects 6 names.
    int count = int(mKeyMap.size());
    if (!recursive)
        return count;
    std::vector<PropertySet*> ancestors;
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    CollectAncestors(ancestors, lookup);
    for (PropertySet* set : ancestors)
        if (set != this)
            count += int(set->mKeyMap.size());
    return count;
}

bool PropertySet::HasAllKeysOf(PropertySet& other)
{
    // Looks at the other set's local keys and tests for a value, so a key that exists here without
    // a value counts as missing.
    for (KeyInfo& key : other.mKeyMap)
        if (!GetBlindKeyValue(key.mKeyName, true))
            return false;
    return true;
}

// ---- storing values and keys --------------------------------------------------

bool PropertySet::SetKeyValueInternal(KeyInfo* key, PropertySet* owner, const void* value, MetaClassDescription* type)
{
    if (!key)
        return false;
    key->mValue.Set(value, type);
    NoteValueSet(key, owner);
    return true;
}

void PropertySet::NoteValueSet(KeyInfo* key, PropertySet* owner)
{
    key->mFlags.Clear(eKeyMark);
    // Applies to sets whose record can be loaded: their contents now differ from what loading
    // gave. Records already flagged eNoPurge are passed over, which also keeps the message from
    // being printed for them.
    if (HandleObjectInfo* record = owner ? owner->mpHandleObjectInfo : nullptr;
        record && record->HasFlag(HandleObjectInfo::eLoadable) && !record->HasFlag(HandleObjectInfo::eNoPurge)) {
        ConsolePrintf(2, nullptr, "\"%s\" has been modified, marking it a non-purgable.\n",
                      record->mObjectName.c_str());
        record->SetNonPurgeable(true);
    }
    if (owner)
        owner->NotifyKeyChanged(eValueSet, owner, key);
}

PropertySet::KeyInfo* PropertySet::CreateKeyInfo(Symbol key)
{
    // The map holds unique keys and an insert of a duplicate would leave the new record unlinked,
    // so an existing record is returned instead. That makes repeated calls harmless, and no second
    // eKeyAdded notice is sent.
    if (KeyInfo* existing = FindLocalKey(key))
        return existing;
    KeyInfo* record = TypeBlockPool<KeyInfo>::New(key);
    if (!record)
        return nullptr;
    if (IsRunTime())
        record->mFlags.Set(eKeyRunTime);
    // Linked before the notice goes out, so a lookup made while handling it finds the key. The
    // record has no value yet; callers set one afterwards.
    mKeyMap.insert(*record);
    NotifyKeyChanged(eKeyAdded, this, record);
    return record;
}

// An existing local key is reused: its value is reset to the type's default.
void PropertySet::CreateKey(Symbol key, MetaClassDescription* type)
{
    // Redirection is tested before the local map, the reverse of GetKeyInfo: a key of the same
    // name in this set stays untouched while the target's key is created or reset.
    if (PropertySet* target = GetRedirectTarget()) {
        PropertySetRedirect redirect(*this);
        if (redirect.Entered()) {
            target->CreateKey(key, type);
            return;
        }
    }
    if (KeyInfo* record = CreateKeyInfo(key))
        SetKeyValueInternal(record, this, nullptr, type);
}

// Turns an inherited key into a local override with the same value, after which changes in the
// parent no longer show through. A key already local is returned unchanged, and a key found
// nowhere gives a record without a value.
PropertySet::KeyInfo* PropertySet::CreateKeyCopy(Symbol key)
{
    if (PropertySet* target = GetRedirectTarget()) {
        PropertySetRedirect redirect(*this);
        if (redirect.Entered())
            return target->CreateKeyCopy(key);
    }
    KeyInfo* found = nullptr;
    PropertySet* owner = nullptr;
    GetKeyInfo(key, &found, &owner, eLookupParents);
    if (owner == this)
        return found;
    KeyInfo* record = CreateKeyInfo(key);
    if (record && found) {
        // The inherited value may move when its set changes: copy it first.
        PropertyValue copy(found->mValue);
        SetKeyValueInternal(record, this, copy.GetValue(), copy.GetType());
    }
    return record;
}

// Sends no notice; RemoveKey does that beforehand. The record must be linked in this set's map,
// since iterator_to works from its hook, and the pointer is dead afterwards.
void PropertySet::DeleteKey(KeyInfo* key)
{
    key->mFlags.Clear(eKeyMark | eKeyBit2);
    mKeyMap.erase(mKeyMap.iterator_to(*key));
    TypeBlockPool<KeyInfo>::Delete(key);
}

bool PropertySet::RemoveKey(Symbol key)
{
    PropertySet* set = this;
    // Follow redirections as far as they go (a loop stops where it closes).
    std::vector<PropertySet*> seen{this};
    // Ends at the last set of the chain, and the key is removed from that one alone. For A to B to
    // C it is C; if A and B redirect to each other, a call on A stops at B because A has already
    // been seen.
    for (PropertySet* next = set->GetRedirectTarget(); next; next = set->GetRedirectTarget()) {
        bool loop = false;
        for (PropertySet* s : seen)
            loop = loop || s == next;
        if (loop)
            break;
        seen.push_back(next);
        set = next;
    }
    KeyInfo* record = set->FindLocalKey(key);
    if (!record)
        return false;
    // The notice takes the record itself, so it has to be sent before DeleteKey frees it.
    set->NotifyKeyChanged(eKeyRemoved, set, record);
    set->DeleteKey(record);
    return true;
}

// Drops the keys without sending eKeyRemoved notices. Callbacks stay registered unless the flag
// asks for them to go as well.
void PropertySet::ClearKeys(bool alsoCallbacks)
{
    // Taken out whole first: the map is empty and sound while the values go,
    // and the tree is not rebalanced for every key.
    KeyMap doomed;
    doomed.swap(mKeyMap);
    doomed.clear_and_dispose([](KeyInfo* key) { TypeBlockPool<KeyInfo>::Delete(key); });
    if (alsoCallbacks)
        DeleteAllCallbacks();
}

void PropertySet::Clear()
{
    // Links go before keys, so no child can still look up keys here while they are destroyed. The
    // record and the redirect target survive a Clear.
    UnlinkFromParents();
    DetachFromChildren();
    ClearKeys(true);
}

// ---- parents and children -----------------------------------------------------

bool PropertySet::IsHandleTo(const Handle<PropertySet>& handle, const PropertySet* set) const
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (!record || !set)
        return false;
    if (record->mpObject == set)
        return true;
    // Comparing records recognises the set even when the handle's record does not point to the
    // object yet.
    return set->mpHandleObjectInfo && record == set->mpHandleObjectInfo;
}

bool PropertySet::IsMyParent(const Handle<PropertySet>& handle, bool recursive)
{
    if (!handle.GetHandleObjectInfo())
        return false;
    // A set counts as its own parent here, even when the search is not recursive. AddParent and
    // ImportKeysFrom both depend on this to turn away a link to the set itself.
    if (IsHandleTo(handle, this))
        return true;
    // Compares handles without asking for their objects, so a listed parent that is not available
    // still matches.
    for (Handle<PropertySet>& parent : mParentList)
        if (parent == handle)
            return true;
    if (!recursive)
        return false;
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    return ForEachAvailableParent(
        *this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) { return parent.IsMyParent(handle, lookup); });
}

bool PropertySet::IsMyParent(const Handle<PropertySet>& handle, PropertySetLookup& lookup)
{
    if (IsHandleTo(handle, this))
        return true;
    for (Handle<PropertySet>& parent : mParentList)
        if (parent == handle)
            return true;
    return ForEachAvailableParent(
        *this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) { return parent.IsMyParent(handle, lookup); });
}

// Whether `set` is this set or one of its ancestors, by object or by record.
bool PropertySet::HasAncestor(const PropertySet* set)
{
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    return HasAncestor(set, lookup);
}

bool PropertySet::HasAncestor(const PropertySet* set, PropertySetLookup& lookup)
{
    if (set == this)
        return true;
    // By record too: a parent still being loaded has no object yet.
    for (Handle<PropertySet>& parent : mParentList)
        if (IsHandleTo(parent, set))
            return true;
    return ForEachAvailableParent(
        *this, lookup, [&](PropertySet& parent, Handle<PropertySet>&) { return parent.HasAncestor(set, lookup); });
}

bool PropertySet::AddParent(const Handle<PropertySet>& handle, bool notifyKeys)
{
    PropertySet* parent = handle.GetObject();
    // True does not promise a link: a handle without an object adds nothing and still returns
    // true. False covers cycles and also a parent that is already reachable from here.
    if (!parent)
        return true;
    // Any cycle is refused: the parent itself, one already above this set,
    // and one that already has this set above it.
    if (parent == this || IsMyParent(handle, true) || parent->HasAncestor(this))
        return false;
    mParentList.PushBack(handle);
    parent->AddChild(this, handle);
    if (notifyKeys) {
        Set<Symbol> keys;
        parent->GetKeys(keys, true);
        // Each key is resolved again from this set, now that the parent is linked, so the notice
        // names the set whose value really wins. If this set overrides a key, the owner reported
        // is this set and not the new parent.
        for (const Symbol& key : keys) {
            KeyInfo* record = nullptr;
            PropertySet* owner = nullptr;
            GetKeyInfo(key, &record, &owner, eLookupParents);
            if (owner)
                NotifyKeyChanged(eValueSet, owner, record);
        }
    }
    return true;
}

void PropertySet::RemoveParent(const Handle<PropertySet>& handle, int mode)
{
    PropertySet* parent = handle.GetObject();
    if (!parent)
        return;
    std::vector<Symbol> collected;
    // Collected before unlinking, because GetParentHoldingKey needs the link. Names are kept
    // instead of records since RemoveKey changes the map. A local key goes only if this parent is
    // its farthest origin: one that the parent itself inherits from a grandparent resolves to the
    // grandparent's handle and stays.
    if (mode == eRemoveParentAndItsKeys) {
        for (KeyInfo& key : mKeyMap)
            if (GetParentHoldingKey(key.mKeyName) == handle)
                collected.push_back(key.mKeyName);
    }
    parent->RemoveChild(this);
    mParentList.Remove(handle);
    for (const Symbol& key : collected) {
        ConsolePrintf(1, nullptr, "SLOW!\n");
        RemoveKey(key);
    }
}

void PropertySet::GetParents(Set<Handle<PropertySet>>& out, bool recursive)
{
    ForEachAvailableParent(*this, [&](PropertySet& parent, Handle<PropertySet>& handle) {
        // Going on only after a successful insert visits a shared ancestor once and also ends the
        // recursion on a cycle.
        if (out.insert(handle).second && recursive)
            parent.GetParents(out, true);
        return false;
    });
}

void PropertySet::LinkToParents()
{
    // Completes handles that are already in the list, for instance after a read, by entering this
    // set in each parent's child list. Parents without an object stay listed for a later call.
    // Repeating the call is harmless because AddChild ignores a child it already has.
    for (auto it = mParentList.begin(); it != mParentList.end();) {
        PropertySet* parent = it->GetObject();
        if (!parent) {
            ++it;
            continue;
        }
        // A file may name parents that close a cycle; such a link is dropped.
        if (parent == this || parent->HasAncestor(this)) {
            ConsolePrintf(0, nullptr, "Property set \"%s\": parent \"%s\" would make a cycle, dropped.\n",
                          mpHandleObjectInfo ? mpHandleObjectInfo->mObjectName.c_str() : "",
                          it->GetObjectName().c_str());
            it = mParentList.erase(it);
            continue;
        }
        parent->AddChild(this, *it);
        ++it;
    }
}

void PropertySet::UnlinkFromParents()
{
    if (mParentList.empty())
        return;
    // RemoveChild changes the parent's side alone, so this list can be walked as it is and emptied
    // in one go afterwards.
    for (Handle<PropertySet>& parent : mParentList) {
        if (!parent.IsLoaded())
            continue;
        HandleObjectInfo* record = parent.GetHandleObjectInfo();
        if (auto* set = static_cast<PropertySet*>(record ? record->mpObject : nullptr))
            set->RemoveChild(this);
    }
    mParentList.Clear();
}

void PropertySet::DetachFromChildren()
{
    if (mChildList.empty())
        return;
    Handle<PropertySet> self = GetHandle();
    // RemoveParent calls back into RemoveChild, which edits mChildList, so the loop needs a copy.
    const std::vector<PropertySet*> children(mChildList.begin(), mChildList.end());
    for (PropertySet* child : children)
        child->RemoveParent(self, eRemoveParentOnly);
    // Children whose handle no longer reaches this set still drop it.
    for (PropertySet* child : mChildList) {
        // Edits the children's parent lists directly and leaves mChildList alone, which keeps the
        // outer loop valid.
        for (auto it = child->mParentList.begin(); it != child->mParentList.end();) {
            if (IsHandleTo(*it, this))
                it = child->mParentList.erase(it);
            else
                ++it;
        }
    }
    // RemoveChild releases the lock when the last child goes, so it is released here only if
    // children were left over.
    if (!mChildList.empty()) {
        mChildList.Clear();
        if (mpHandleObjectInfo)
            mpHandleObjectInfo->ModifyLockCount(-1);
    }
}

void PropertySet::AddChild(PropertySet* child, const Handle<PropertySet>& handleToThis)
{
    if (mChildList.Contains(child))
        return;
    // The record must be known before the lock is taken. One lock covers the whole child list: the
    // first child takes it and the removal of the last one gives it back.
    SetHandleObjectInfo(handleToThis.GetHandleObjectInfo());
    // A parent with linked children stays loaded.
    if (mChildList.empty() && mpHandleObjectInfo)
        mpHandleObjectInfo->ModifyLockCount(1);
    mChildList.Add(child);
}

void PropertySet::RemoveChild(PropertySet* child)
{
    if (!mChildList.Remove(child))
        return;
    if (mChildList.empty() && mpHandleObjectInfo)
        mpHandleObjectInfo->ModifyLockCount(-1);
}

// ---- bulk ---------------------------------------------------------------------

void PropertySet::ImportKeysFrom(PropertySet& source, bool throughParents, bool adoptParents,
                                 const Handle<PropertySet>& filter)
{
    // Refuses a source whose walk is already under way, which ends the recursion when parents form
    // a cycle.
    PropertySetWalk walk(source);
    if (!walk.Entered())
        return;
    // A filter limits the import to keys that the filter set or its ancestors hold. A filter
    // handle without an object acts as no filter at all.
    PropertySet* filterSet = filter.GetHandleObjectInfo() ? filter.GetObject() : nullptr;
    // A run-time source gives none of its own keys, but its parents are still gone through below.
    if (!source.IsRunTime()) {
        for (KeyInfo& key : source.mKeyMap) {
            if (!key.mValue.GetType() || !key.mValue.GetValue())
                continue;
            if (filterSet && !filterSet->ExistKey(key.mKeyName, true))
                continue;
            KeyInfo* record = nullptr;
            PropertySet* owner = nullptr;
            GetKeyInfo(key.mKeyName, &record, &owner, eLookupCreate);
            // If this set redirects to the source, the lookup returns the source's own record;
            // copying a value onto itself is avoided.
            if (record && record != &key)
                SetKeyValueInternal(record, owner, key.mValue.GetValue(), key.mValue.GetType());
        }
    }
    if (!throughParents && !adoptParents)
        return;
    // Walks a copy, so that changes to the source's parent list during the recursion cannot upset
    // the loop.
    const ParentList parents = source.mParentList;
    for (const Handle<PropertySet>& parent : parents) {
        PropertySet* set = parent.GetObject();
        if (throughParents && set)
            ImportKeysFrom(*set, throughParents, adoptParents, filter);
        if (!adoptParents || IsMyParent(parent, false))
            continue;
        // With a filter, the filter set itself is the one parent that may be adopted.
        if (filterSet) {
            if (parent == filter)
                AddParent(parent, false);
            continue;
        }
        if (set && set->IsRunTime())
            continue;
        AddParent(parent, false);
    }
}

void PropertySet::TakeKeysFrom(PropertySet& source)
{
    // A redirected set makes its keys elsewhere, and a run-time source gives none.
    if (&source == this || source.IsRunTime() || GetRedirectTarget()) {
        ImportKeysFrom(source, false, false, Handle<PropertySet>());
        return;
    }
    PropertySetWalk walk(source);
    if (!walk.Entered())
        return;
    MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
    // Into an empty set, with nothing to copy, the whole map changes hands.
    const bool takesAll =
        mKeyMap.empty() && std::all_of(source.mKeyMap.begin(), source.mKeyMap.end(), [&](KeyInfo& key) {
            return key.mValue.GetType() && key.mValue.GetValue() && key.mValue.GetType() != setType;
        });
    if (takesAll) {
        // Swapping relinks the records without copying or moving them in memory. An empty source
        // also passes the test above, and the swap then does nothing.
        mKeyMap.swap(source.mKeyMap);
        for (KeyInfo& key : mKeyMap)
            AdoptKey(key);
        return;
    }
    for (auto it = source.mKeyMap.begin(); it != source.mKeyMap.end();) {
        // The iterator moves on before the record may be unlinked from the source. With key a here
        // and keys a and b in the source, a's value is copied into the existing record, b's record
        // moves over, and the source is left with a.
        KeyInfo& key = *it++;
        MetaClassDescription* type = key.mValue.GetType();
        if (!type || !key.mValue.GetValue())
            continue;
        KeyInfo* local = FindLocalKey(key.mKeyName);
        // A set's copy is not the set itself (parents, run-time keys): copied as before.
        if (local || type == setType) {
            KeyInfo* record = local ? local : CreateKeyInfo(key.mKeyName);
            if (record)
                SetKeyValueInternal(record, this, key.mValue.GetValue(), type);
            continue;
        }
        // A record can be linked in one map at a time, so it has to leave the source before it is
        // inserted here.
        source.mKeyMap.erase(source.mKeyMap.iterator_to(key));
        mKeyMap.insert(key);
        AdoptKey(key);
    }
}

// A record moved in, value included, starts as a key made here.
void PropertySet::AdoptKey(KeyInfo& key)
{
    // Flags from the source, such as eKeyRunTime or eKeyScriptReference, must not follow the
    // record. The two notices below match what creating a key and then setting it would send.
    key.mFlags = Flags();
    if (IsRunTime())
        key.mFlags.Set(eKeyRunTime);
    NotifyKeyChanged(eKeyAdded, this, &key);
    NoteValueSet(&key, this);
}

void PropertySet::PruneKeysMatchingParents()
{
    if (mParentList.empty())
        return;
    // A removal unlinks only its own key (callbacks run later, at the flush),
    // so the walk steps past a key before it may go.
    for (auto it = mKeyMap.begin(); it != mKeyMap.end();) {
        KeyInfo* key = &*it++;
        // Kept by value because the record is freed if the key is pruned.
        const Symbol name = key->mKeyName;
        if (key->mFlags.Test(eKeyScriptReference) || !key->mValue.GetType())
            continue;
        for (Handle<PropertySet>& parent : mParentList) {
            PropertySet* set = parent.GetObject();
            if (!set)
                continue;
            KeyInfo* inherited = nullptr;
            PropertySet* owner = nullptr;
            // Asks for the value as the parent sees it, so one that comes from a grandparent
            // counts too. A local float 2.0 over an inherited float 2.0 is removed, while a local
            // int 2 over it stays because the types differ.
            set->GetKeyInfo(name, &inherited, &owner, eLookupParents);
            // Only a value of the local key's own type is compared: the local
            // type's Equivalence would read another type's value as its own
            // (past its end when that one is smaller), and pruning would change
            // the type a reader of the key finds.
            if (!inherited || !inherited->mValue.GetValue() || inherited->mValue.GetType() != key->mValue.GetType())
                continue;
            EquivalenceRequest request;
            request.mpOther = inherited->mValue.GetValue();
            PerformMetaOperation(key->mValue.GetValue(), key->mValue.GetType(), nullptr, eMetaOpEquivalence,
                                 &MetaOperation_Equivalence, &request);
            if (request.mbEqual) {
                RemoveKey(name);
                // The record no longer exists after RemoveKey, so the remaining parents must not
                // be compared with it.
                break;
            }
        }
    }
}
