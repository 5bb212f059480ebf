/*
 * Holds the callbacks a property set keeps per key and runs them when the key's value changes. A
 * change calls nothing at once: NotifyKeyChanged marks the key's entry, puts the set in a global
 * queue and goes on to the children, and UpdateAllPendingCallbacks later has queued sets run their
 * marked entries with the values of that moment. Callbacks may change keys or remove callbacks
 * while entries are being walked, so mCallbackWalkDepth holds back the freeing of entries, and
 * mpDestroyed points to a flag that tells running loops that the set is gone.
 */
#include "core/memory/TypeBlockPool.h"
#include "propertyset/PropertyKeyFunction.h"
#include "propertyset/PropertySet.h"
#include "propertyset/PropertySetWalk.h"

namespace {

// Sets with pending callbacks, each once, in the order they were queued.
List<PropertySet*>& PendingSets()
{
    // Made on first use and never freed, so the list stays usable while other statics are
    // destroyed at exit.
    static auto* sets = new List<PropertySet*>();
    return *sets;
}

void RemoveFromList(List<PropertySet*>& list, PropertySet* set)
{
    // The flush works from the front of the list, so its usual removal needs no search.
    if (!list.empty() && list.front() == set)
        list.erase(list.begin());
    else
        list.Remove(set);
}

// Runs one callback with the key's value as it is now (an earlier callback may
// have replaced it). False when the key is gone.
bool CallWithCurrentValue(PropertySet& set, Symbol key, FunctionBase* callback)
{
    PropertySet::KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    set.GetKeyInfo(key, &record, &owner, PropertySet::eLookupParents);
    if (!record)
        return false;
    callback->Call(record->mValue.GetValue(), record->mValue.GetType());
    return true;
}

} // namespace

// ---- entries --------------------------------------------------------------------

bool PropertySet::KeyCallbacks::Delete(FunctionBase* callback)
{
    // Membership is tested before SetOwner, so a callback held by another entry keeps its owner
    // when it is passed here by mistake.
    if (!callback || !mCallbacks.Contains(callback))
        return false;
    // A callback that outlives the entry (not owned) must not reach back into the set.
    if (auto* guarded = dynamic_cast<GuardedKeyCallback*>(callback))
        guarded->SetOwner(nullptr, Symbol());
    return mCallbacks.Delete(callback);
}

void PropertySet::KeyCallbacks::DeleteAll()
{
    // Goes through Delete for each callback so that guarded ones are detached from the set too.
    while (FunctionBase* callback = mCallbacks.GetHead())
        Delete(callback);
}

PropertySet::KeyCallbacks* PropertySet::FindEntry(Symbol key) const
{
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry))
        if (entry->mKey == key)
            return entry;
    return nullptr;
}

// Entries emptied during a walk over them stay until the walk is over.
void PropertySet::FreeEmptyEntries()
{
    if (mCallbackWalkDepth > 0)
        return;
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry;) {
        // The link is read before the entry goes back to the pool.
        KeyCallbacks* next = LinkedList<KeyCallbacks, 0>::Next(entry);
        if (entry->IsEmpty()) {
            mKeyCallbacks.Remove(entry);
            TypeBlockPool<KeyCallbacks>::Delete(entry);
        }
        entry = next;
    }
}

void PropertySet::DeleteAllCallbacks()
{
    // Entries are only emptied in this loop, which keeps the links valid; freeing them is a second
    // step, put off if callbacks are running.
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry))
        entry->DeleteAll();
    FreeEmptyEntries();
}

bool PropertySet::AddKeyCallback(Symbol key, FunctionBase* callback)
{
    if (!callback)
        return false;
    KeyCallbacks* entry = FindEntry(key);
    if (!entry) {
        entry = TypeBlockPool<KeyCallbacks>::New(key);
        if (!entry) {
            // No entry will hold the callback, so an owned one is disposed of here and the caller
            // must not use it after this failure.
            Callbacks::DeleteIfOwned(callback);
            return false;
        }
        mKeyCallbacks.PushBack(entry);
    }
    if (auto* guarded = dynamic_cast<GuardedKeyCallback*>(callback))
        guarded->SetOwner(this, key);
    entry->Add(callback);
    return true;
}

bool PropertySet::HasKeyCallback(Symbol key, const FunctionBase* callback) const
{
    // A null callback asks whether the key has any callback at all. Emptied entries still waiting
    // to be freed do not count.
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry)) {
        if (entry->mKey != key || entry->IsEmpty())
            continue;
        if (!callback)
            return true;
        for (FunctionBase* f = entry->GetHead(); f; f = KeyCallbacks::Next(f))
            if (callback->IsEqual(f))
                return true;
    }
    return false;
}

bool PropertySet::RemoveKeyCallback(Symbol key, const FunctionBase* callback)
{
    if (!callback)
        return false;
    bool removed = false;
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry)) {
        if (entry->mKey != key)
            continue;
        for (FunctionBase* f = entry->GetHead(); f; f = KeyCallbacks::Next(f)) {
            // The argument is a pattern compared by IsEqual and is never deleted itself;
            // DeleteKeyCallback is the one that takes out that exact object. At most one match
            // goes per entry, and the loop must stop there because f may no longer exist.
            if (f != callback && callback->IsEqual(f)) {
                entry->Delete(f);
                removed = true;
                break;
            }
        }
    }
    FreeEmptyEntries();
    return removed;
}

bool PropertySet::DeleteKeyCallback(Symbol key, FunctionBase* callback)
{
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry)) {
        if (entry->mKey != key)
            continue;
        if (entry->Delete(callback)) {
            // This may free the entry the loop stands on, so the method returns without stepping
            // further.
            FreeEmptyEntries();
            return true;
        }
    }
    return false;
}

bool PropertySet::RemoveAllCallbacks(const void* object)
{
    bool removed = false;
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry)) {
        for (FunctionBase* f = entry->GetHead(); f;) {
            // One object can have several callbacks on a key, so the loop goes on after a
            // deletion, from a link read beforehand.
            FunctionBase* next = KeyCallbacks::Next(f);
            if (f->GetTarget() == object) {
                entry->Delete(f);
                removed = true;
            }
            f = next;
        }
    }
    FreeEmptyEntries();
    return removed;
}

// ---- events and the flush -----------------------------------------------------

void PropertySet::NotifyKeyChanged(int event, PropertySet* source, KeyInfo* key)
{
    (void)event;
    if (!key)
        return;
    // A set that overrides the key, or takes it from elsewhere, does not see the change.
    if (this != source && FindKeyOwner(key->mKeyName) != source)
        return;
    // When the walk does not let this set in, the descent ends here, before the set is marked or
    // its children are reached.
    PropertySetWalk walk(*this, &PropertySet::mbNotifying);
    if (!walk.Entered())
        return;
    // Changes are merged: if a key changes three times before the flush, its entry is marked once
    // and each callback runs once, with the last value.
    if (KeyCallbacks* entry = FindEntry(key->mKeyName); entry && !entry->IsEmpty()) {
        entry->mbPending = true;
        mCallbackFlags |= ePendingEntries;
        // eQueued stays set until Unqueue, while ePendingEntries is cleared at the start of each
        // pass. A change made by a callback during the flush can thus ask for another pass without
        // queueing the set twice.
        if (!(mCallbackFlags & eQueued)) {
            mCallbackFlags |= eQueued;
            PendingSets().PushBack(this);
        }
    }
    // Each child repeats the owner test against the same source, so a child that overrides the key
    // also shields the sets below it that take the key from it.
    for (PropertySet* child : mChildList)
        child->NotifyKeyChanged(event, source, key);
}

// Notes when a callback destroys the set whose callbacks are running, so the
// loops stop instead of touching it. Watches nest: the innermost is told and
// passes the news outward as it ends.
class PropertySetDestroyWatch {
public:
    explicit PropertySetDestroyWatch(PropertySet& set) : mSet(set), mpOuter(set.mpDestroyed)
    {
        set.mpDestroyed = &mbDestroyed;
    }
    ~PropertySetDestroyWatch()
    {
        // Once the set is gone mSet must not be touched; only the outer watch's flag, which
        // belongs to a caller still running, is written.
        if (!mbDestroyed)
            mSet.mpDestroyed = mpOuter;
        else if (mpOuter)
            *mpOuter = true;
    }
    bool Destroyed() const { return mbDestroyed; }

private:
    PropertySet& mSet;
    bool* mpOuter;
    bool mbDestroyed = false;
};

template <class Visit>
bool PropertySet::WalkEntry(KeyCallbacks* entry, Visit&& visit)
{
    PropertySetDestroyWatch watch(*this);
    // While the depth is above zero FreeEmptyEntries does nothing, so a callback may remove even
    // the entry's last callback and the entry keeps its place in the list.
    ++mCallbackWalkDepth;
    // A callback that destroys the set ends the walk before it touches the entry again.
    const bool alive = entry->mCallbacks.ForEach([&](FunctionBase* callback) {
        visit(callback);
        return !watch.Destroyed();
    });
    // The depth is not restored here because the counter went with the set. A caller that gets
    // false must return without using any member.
    if (!alive)
        return false;
    --mCallbackWalkDepth;
    return true;
}

int PropertySet::CallKeyCallbacks(Symbol key, KeyCallbacks* entry)
{
    if (!entry)
        entry = FindEntry(key);
    if (!entry)
        return 0;
    KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    GetKeyInfo(key, &record, &owner, eLookupParents);
    if (!record)
        return 0;
    int calls = 0;
    // The count is a local, so it can be returned even when the set is gone. If the first of two
    // callbacks removes the key, the second finds no value and the result is 1.
    if (!WalkEntry(entry, [&](FunctionBase* callback) { calls += CallWithCurrentValue(*this, key, callback); }))
        return calls;
    FreeEmptyEntries();
    return calls;
}

void PropertySet::Unqueue()
{
    if (mCallbackFlags & eQueued) {
        RemoveFromList(PendingSets(), this);
        mCallbackFlags &= ~eQueued;
    }
}

int PropertySet::ProcessPendingCallbacks()
{
    int calls = 0;
    PropertySetDestroyWatch watch(*this);
    // Held across all passes, so the FreeEmptyEntries inside CallKeyCallbacks does not free the
    // entry this loop steps from.
    ++mCallbackWalkDepth;
    // If a callback changes a key whose entry lies earlier in the list, that entry runs in the
    // next pass. One lying later still runs in this pass, and the extra pass then finds nothing.
    // The limit stops callbacks that keep changing each other's keys.
    for (int pass = 0; pass < kMaxCallbackPasses && (mCallbackFlags & ePendingEntries); ++pass) {
        mCallbackFlags &= ~ePendingEntries;
        for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry)) {
            if (!entry->mbPending)
                continue;
            // Cleared before the calls, so that a change a callback makes to its own key marks the
            // entry again.
            entry->mbPending = false;
            calls += CallKeyCallbacks(entry->mKey, entry);
            if (watch.Destroyed())
                return calls;
        }
    }
    if (mCallbackFlags & ePendingEntries) {
        // Past the last pass the remaining changes are dropped.
        for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry))
            entry->mbPending = false;
    }
    --mCallbackWalkDepth;
    // Must come before the flags are zeroed: Unqueue tests eQueued, and without it the set would
    // stay in the list and could be added a second time.
    Unqueue();
    mCallbackFlags = 0;
    FreeEmptyEntries();
    return calls;
}

void PropertySet::UpdateAllPendingCallbacks()
{
    List<PropertySet*>& pending = PendingSets();
    // Taken once, from the sets queued at the start. Sets that keep queueing each other therefore
    // cannot hold the flush forever; what is left stays queued for the next one.
    const int64_t limit = int64_t(pending.size()) * kFlushStepsPerQueuedSet;
    for (int64_t steps = 0; steps < limit && !pending.empty(); ++steps)
        pending.front()->ProcessPendingCallbacks();
}

int PropertySet::GetPendingSetCount()
{
    return int(PendingSets().size());
}

// Runs callbacks without waiting for a change, for one target or, with a null object, for all. The
// first pass visits each entry that has callbacks, later ones just those marked pending, until a
// pass makes no call or the passes run out.
void PropertySet::CallAllCallbacks(const void* object, CallAllValues values)
{
    ++mCallbackWalkDepth;
    int calls = 1;
    for (int pass = 0; pass < kMaxCallbackPasses && calls > 0; ++pass) {
        calls = 0;
        for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry; entry = LinkedList<KeyCallbacks, 0>::Next(entry)) {
            if (entry->IsEmpty() || (pass > 0 && !entry->mbPending))
                continue;
            const bool alive = WalkEntry(entry, [&](FunctionBase* callback) {
                if (object && callback->GetTarget() != object)
                    return;
                KeyInfo* record = nullptr;
                PropertySet* owner = nullptr;
                GetKeyInfo(entry->mKey, &record, &owner, eLookupParents);
                // The owner is the set the value was found in, which may be a parent, so a
                // run-time parent's values are skipped as well.
                if (!record || (owner->IsRunTime() && values == eSkipRunTimeValues))
                    return;
                callback->Call(record->mValue.GetValue(), record->mValue.GetType());
                entry->mbPending = false;
                ++calls;
            });
            if (!alive)
                return;
        }
    }
    --mCallbackWalkDepth;
    // Changes that other targets' callbacks still wait for keep the set in
    // the flush: out of it, they would wait for the set's next change.
    bool waiting = false;
    for (KeyCallbacks* entry = mKeyCallbacks.GetHead(); entry && !waiting;
         entry = LinkedList<KeyCallbacks, 0>::Next(entry))
        waiting = entry->mbPending && !entry->IsEmpty();
    if (!waiting)
        Unqueue();
    FreeEmptyEntries();
}

// ---- PropertyKeyFunction --------------------------------------------------------

PropertyKeyFunction::PropertyKeyFunction(PropertySet* target, Symbol key)
    : GuardedKeyCallback(target), mpTarget(target), mKey(key)
{
}

PropertyKeyFunction::~PropertyKeyFunction()
{
    mpTarget = nullptr;
}

// Equality rests on target and key, so a newly made function with the same two serves as the
// pattern for HasKeyCallback and RemoveKeyCallback.
bool PropertyKeyFunction::IsEqual(const FunctionBase* other) const
{
    auto* same = dynamic_cast<const PropertyKeyFunction*>(other);
    return same && same->mpTarget == mpTarget && same->mKey == mKey;
}

// Forwards the value it is called with to mKey in the target set. The lookup uses eLookupCreate,
// so the key need not exist there beforehand.
void PropertyKeyFunction::Call(void* value, MetaClassDescription* valueDescription)
{
    if (!mpTarget)
        return;
    PropertySet::KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    mpTarget->GetKeyInfo(mKey, &record, &owner, PropertySet::eLookupCreate);
    if (record)
        mpTarget->SetKeyValueInternal(record, owner, value, valueDescription);
}
