#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive/set.hpp>

#include "containers/Callbacks.h"
#include "containers/List.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/FunctionBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "propertyset/PropertySetChildren.h"
#include "propertyset/PropertySetLookup.h"
#include "propertyset/PropertyValue.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/HandleObjectInfo.h"

class MetaStream;
class PropertySet;

// Key records of one set, ordered by key; the records unlink themselves when
// destroyed, so the map keeps no count.
namespace property_set_detail {
using KeyHook = boost::intrusive::set_base_hook<boost::intrusive::optimize_size<true>,
                                                boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
}

// The engine's typed key/value store. A key is a Symbol, a value one object of
// any described type. Keys the set does not hold are looked up in its parents
// (in list order, depth first); children are the sets that list this one as a
// parent, so a change reaches every set that sees it. Key changes never call
// code at once: they mark key callbacks pending and the frame's flush runs
// them. Main thread only.
class PropertySet {
public:
    static constexpr TypePoolCounts kBlockPool = {"PropertySet", 6144, 2048};

    enum PropertyFlags : uint32_t {
        eEmbeddedSet = 0x400,   // the payload carries one more set after the keys
        eNoSerialize = 0x800,   // refuses to be written or read
        eInLoadPass = 0x1000,   // read in the current load pass, links at its end
        eLoadPassLock = 0x2000, // own record locked until the pass ends
        eReadKeepsBit = 0x8000, // a read leaves this bit as it was
        eRunTimeSet = 0x10000,
    };
    enum KeyFlags : uint32_t {
        eKeyMark = 0x1,
        eKeyBit2 = 0x2,
        eKeyRunTime = 0x4,
        eKeyScriptReference = 0x8, // never pruned
    };
    enum CallbackFlags : uint32_t {
        eQueued = 0x1,
        ePendingEntries = 0x40,
    };
    enum LookupMode : int {
        eLookupLocal = 1,
        eLookupCreate = 2,
        eLookupParents = 4,
    };
    enum KeyEvent : int {
        eKeyAdded = 2,
        eKeyRemoved = 4,
        eValueSet = 8,
    };
    enum RemoveParentMode : int {
        eRemoveParentOnly = 0,
        eRemoveParentAndItsKeys = 1,
        eRemoveParentCollectNothing = 2,
    };
    static constexpr int kMaxCallbackPasses = 10;
    static constexpr int kFlushStepsPerQueuedSet = 100;

    // One key: the record comes from its block pool and links into the map.
    class KeyInfo : public property_set_detail::KeyHook {
    public:
        static constexpr TypePoolCounts kBlockPool = {"PropertySet::KeyInfo", 32768, 4096};

        KeyInfo() = default;
        explicit KeyInfo(Symbol key) : mKeyName(key) {}

        Flags mFlags;
        Symbol mKeyName;
        PropertyValue mValue;

        static const char* GetMetaTypeName() { return "PropertySet::KeyInfo"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    struct KeyLess {
        bool operator()(const KeyInfo& a, const KeyInfo& b) const { return a.mKeyName.mCrc64 < b.mKeyName.mCrc64; }
        bool operator()(uint64_t a, const KeyInfo& b) const { return a < b.mKeyName.mCrc64; }
        bool operator()(const KeyInfo& a, uint64_t b) const { return a.mKeyName.mCrc64 < b; }
    };

    // The key map. Copies are empty: keys are never copied through the map.
    using KeyMapBase =
        boost::intrusive::set<KeyInfo, boost::intrusive::compare<KeyLess>, boost::intrusive::constant_time_size<false>>;
    class KeyMap : public KeyMapBase {
    public:
        KeyMap() = default;
        KeyMap(const KeyMap&) : KeyMapBase() {}
        KeyMap& operator=(const KeyMap&) { return *this; }
        ~KeyMap() { clear(); }

        static const char* GetMetaTypeName()
        {
            return "IntrusiveSet<Symbol,PropertySet::KeyInfo,TagPropertyKeyInfoSet,less<Symbol>>";
        }
    };

    // The callbacks of one watched key.
    class KeyCallbacks : public ListNode<KeyCallbacks, 0> {
    public:
        static constexpr TypePoolCounts kBlockPool = {"PropertySet::KeyCallbacks", 32768, 4096};

        explicit KeyCallbacks(Symbol key) : mKey(key) {}
        ~KeyCallbacks() { DeleteAll(); }

        void Add(FunctionBase* callback) { mCallbacks.Add(callback); }
        // Takes the callback out of the entry (a walk over the entry skips past
        // it); the list deletes it unless it is marked not owned.
        bool Delete(FunctionBase* callback);
        void DeleteAll();
        bool IsEmpty() const { return mCallbacks.IsEmpty(); }
        FunctionBase* GetHead() const { return mCallbacks.GetHead(); }
        static FunctionBase* Next(FunctionBase* callback) { return Callbacks::Next(callback); }

        Symbol mKey;
        bool mbPending = false;
        Callbacks mCallbacks;
    };

    using ParentList = List<Handle<PropertySet>>;

    PropertySet();
    // A new set holding the other's local keys and non-run-time parents.
    PropertySet(const PropertySet& other);
    PropertySet& operator=(const PropertySet&) = delete;
    ~PropertySet();

    // ---- identity and the cache record ----
    Handle<PropertySet> GetHandle();
    void SetHandleObjectInfo(HandleObjectInfo* record);
    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo; }
    bool IsRunTime() const { return mPropertyFlags.Test(eRunTimeSet); }
    // The redirect target: keys are created in and removed from it instead.
    void SetRedirectTarget(const Handle<PropertySet>& target);
    PropertySet* GetRedirectTarget() const;

    // ---- lookup ----
    void GetKeyInfo(Symbol key, KeyInfo** keyOut, PropertySet** ownerOut, int mode);
    KeyInfo* FindLocalKey(Symbol key) const;
    bool ExistKey(Symbol key, bool searchParents);
    bool ExistKeyInParents(Symbol key);
    bool CheckLocalKey(Symbol key);
    void* GetBlindKeyValue(Symbol key, bool searchParents);
    MetaClassDescription* GetKeyMetaClassDescription(Symbol key);
    Handle<PropertySet> GetKeyOwner(Symbol key);
    Handle<PropertySet> GetParentHoldingKey(Symbol key);
    void GetKeys(Set<Symbol>& out, bool recursive);
    int GetNumKeys(bool recursive);
    bool HasAllKeysOf(PropertySet& other);

    // ---- typed access ----
    template <class T>
    T* GetKeyValuePtr(Symbol key, bool searchParents);
    // mode 1 (eLookupLocal ... with parents when 1): see the cpp.
    template <class T>
    bool GetKeyValue(Symbol key, T& out, int mode);
    template <class T>
    void SetKeyValue(Symbol key, const T& value, bool overwrite);
    bool SetKeyValueInternal(KeyInfo* key, PropertySet* owner, const void* value, MetaClassDescription* type);

    // ---- keys ----
    void CreateKey(Symbol key, MetaClassDescription* type);
    KeyInfo* CreateKeyInfo(Symbol key);
    KeyInfo* CreateKeyCopy(Symbol key);
    bool RemoveKey(Symbol key);
    void ClearKeys(bool alsoCallbacks);
    void Clear();

    // ---- parents and children ----
    bool IsMyParent(const Handle<PropertySet>& handle, bool recursive);
    bool AddParent(const Handle<PropertySet>& handle, bool notifyKeys);
    void RemoveParent(const Handle<PropertySet>& handle, int mode);
    void GetParents(Set<Handle<PropertySet>>& out, bool recursive);
    void LinkToParents();
    void UnlinkFromParents();
    void DetachFromChildren();
    void AddChild(PropertySet* child, const Handle<PropertySet>& handleToThis);
    void RemoveChild(PropertySet* child);
    const ParentList& GetParentList() const { return mParentList; }
    const PropertySetChildren& GetChildList() const { return mChildList; }

    // ---- bulk ----
    void ImportKeysFrom(PropertySet& source, bool throughParents, bool adoptParents, const Handle<PropertySet>& filter);
    // What ImportKeysFrom(source, false, false, {}) gives this set, with the
    // source's key records moved over instead of copied where that is the
    // same: for a source about to be dropped. The source keeps only keys this
    // set already had and set values (those are copied).
    void TakeKeysFrom(PropertySet& source);
    void PruneKeysMatchingParents();

    // ---- key callbacks ----
    // The set owns the callback from now on, unless it is marked not owned
    // (FunctionBase::SetNotOwned): the set never deletes such a callback, only
    // unlinks it. False when no entry can be made (the callback is then let go
    // of in the same way).
    bool AddKeyCallback(Symbol key, FunctionBase* callback);
    template <class Arg>
    bool AddKeyCallback(Symbol key, void (*function)(Arg))
    {
        return AddKeyCallback(key, new Function1<Arg>(function));
    }
    template <class C, class Arg>
    bool AddKeyCallback(Symbol key, C* target, void (C::*function)(Arg))
    {
        return AddKeyCallback(key, new Method1<C, Arg>(target, function));
    }
    bool HasKeyCallback(Symbol key, const FunctionBase* callback) const;
    bool RemoveKeyCallback(Symbol key, const FunctionBase* callback);
    bool RemoveAllCallbacks(const void* object);
    // Unlinks this very callback object of the key and deletes it unless it is
    // marked not owned; false when it is not here.
    bool DeleteKeyCallback(Symbol key, FunctionBase* callback);
    void NotifyKeyChanged(int event, PropertySet* source, KeyInfo* key);
    int ProcessPendingCallbacks();
    int CallKeyCallbacks(Symbol key, KeyCallbacks* entry);
    // Which values CallAllCallbacks hands out. By default a key held by a
    // run-time set is passed over; an object that takes an agent's state when
    // it is set up (the agent itself, its modules) must take every value, or
    // a key a script changed reverts in the object while the key still reads
    // the changed value.
    enum CallAllValues { eSkipRunTimeValues, eWithRunTimeValues };
    void CallAllCallbacks(const void* object, CallAllValues values = eSkipRunTimeValues);
    static void UpdateAllPendingCallbacks();
    static int GetPendingSetCount();

    // ---- files ----
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_Load(void* pObj, MetaClassDescription* pClassDescription,
                                           MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription* pClassDescription,
                                                          MetaMemberDescription* pContextDescription, void* pUserData);
    // A load pass around reads made outside the cache (EndLoad closes it).
    static void BeginLoad();
    static void EndLoad();
    void CancelPendingLoad();
    static int GetLoadDepth();
    static int GetLoadPassSetCount();
    // A read stopped at a value type no description has; such a set is never
    // written back, so its file keeps what this program could not read.
    bool IsIncomplete() const { return mbIncomplete; }
    // Lets an incomplete set be written again, once its owner has kept the
    // file it came from elsewhere.
    void MarkComplete() { mbIncomplete = false; }

    static const char* GetMetaTypeName() { return "PropertySet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mPropVersion = 0;
    Flags mPropertyFlags;
    uint32_t mCallbackFlags = 0;
    LinkedList<KeyCallbacks, 0> mKeyCallbacks;
    ParentList mParentList;
    PropertySetChildren mChildList;
    KeyMap mKeyMap;
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
    HandleLock<PropertySet> mhRedirectTarget;

private:
    friend class PropertySetWalk;
    friend class PropertySetLookup;
    friend class PropertySetRedirect;
    friend class PropertySetDestroyWatch;

    KeyCallbacks* FindEntry(Symbol key) const;
    void FreeEmptyEntries();
    void DeleteAllCallbacks();
    void Unqueue();
    void DeleteKey(KeyInfo* key);
    // What follows a key's new value: marks, a loaded file's set kept, notices.
    void NoteValueSet(KeyInfo* key, PropertySet* owner);
    void AdoptKey(KeyInfo& key);
    PropertySet* FindKeyOwner(Symbol key);
    // The searches through the parents, each ancestor met once.
    void FindKeyInfo(Symbol key, KeyInfo** keyOut, PropertySet** ownerOut, PropertySetLookup& lookup);
    bool FindKey(Symbol key, PropertySetLookup& lookup);
    void* FindBlindKeyValue(Symbol key, PropertySetLookup& lookup);
    PropertySet* FindKeyOwner(Symbol key, PropertySetLookup& lookup);
    template <class T>
    T* FindKeyValuePtr(Symbol key, PropertySetLookup& lookup);
    void CollectKeys(Set<Symbol>& out, PropertySetLookup& lookup);
    bool IsMyParent(const Handle<PropertySet>& handle, PropertySetLookup& lookup);
    bool HasAncestor(const PropertySet* set);
    bool HasAncestor(const PropertySet* set, PropertySetLookup& lookup);
    void CollectAncestors(std::vector<PropertySet*>& out, PropertySetLookup& lookup);
    bool IsHandleTo(const Handle<PropertySet>& handle, const PropertySet* set) const;
    template <class Visit>
    bool WalkEntry(KeyCallbacks* entry, Visit&& visit);
    bool SerializeKeys(MetaStream& stream, int nesting);
    static MetaOpResult SerializeNested(PropertySet& set, MetaStream& stream, int nesting);

    // Set while a recursive walk is inside this set, so a cycle that slipped
    // into the parent lists ends the walk instead of the stack.
    bool mbVisiting = false;
    bool mbRedirecting = false;
    // Set while a change notice passes through this set. Kept apart from
    // mbVisiting: the owner lookup a descendant makes walks up through sets
    // whose notice is still under way.
    bool mbNotifying = false;
    bool mbIncomplete = false;
    int mCallbackWalkDepth = 0;
    // The last search through the parents that met this set.
    uint64_t mLookupStamp = 0;
    // Set by the destructor when callbacks of this set are running.
    bool* mpDestroyed = nullptr;
};

inline PropertySet::KeyInfo* PropertySet::FindLocalKey(Symbol key) const
{
    auto it = mKeyMap.find(key.mCrc64, KeyLess());
    return it == mKeyMap.end() ? nullptr : const_cast<KeyInfo*>(&*it);
}

inline bool PropertySetLookup::FirstVisit(PropertySet& set)
{
    if (set.mLookupStamp == mStamp)
        return false;
    set.mLookupStamp = mStamp;
    return true;
}

template <class T>
T* PropertySet::GetKeyValuePtr(Symbol key, bool searchParents)
{
    if (KeyInfo* local = FindLocalKey(key))
        return local->mValue.GetType() == GetMetaClassDescription<T>() ? static_cast<T*>(local->mValue.GetValue())
                                                                       : nullptr;
    if (!searchParents || mParentList.empty())
        return nullptr;
    PropertySetLookup lookup;
    lookup.FirstVisit(*this);
    return FindKeyValuePtr<T>(key, lookup);
}

template <class T>
T* PropertySet::FindKeyValuePtr(Symbol key, PropertySetLookup& lookup)
{
    if (KeyInfo* local = FindLocalKey(key))
        return local->mValue.GetType() == GetMetaClassDescription<T>() ? static_cast<T*>(local->mValue.GetValue())
                                                                       : nullptr;
    if (mParentList.empty() || mbVisiting)
        return nullptr;
    mbVisiting = true;
    T* found = nullptr;
    for (Handle<PropertySet>& parent : mParentList) {
        PropertySet* set = parent.GetObject();
        if (set && lookup.FirstVisit(*set)) {
            found = set->FindKeyValuePtr<T>(key, lookup);
            if (found)
                break;
        }
    }
    mbVisiting = false;
    return found;
}

// A local key of type T answers; a local key of another type (or empty) says
// false and hides the parents; without a local key mode 1 asks the parents.
template <class T>
bool PropertySet::GetKeyValue(Symbol key, T& out, int mode)
{
    if (KeyInfo* local = FindLocalKey(key)) {
        if (local->mValue.GetType() != GetMetaClassDescription<T>())
            return false;
        out = *static_cast<const T*>(local->mValue.GetValue());
        return true;
    }
    if (mode != 1)
        return false;
    T* found = GetKeyValuePtr<T>(key, true);
    if (!found)
        return false;
    out = *found;
    return true;
}

template <class T>
void PropertySet::SetKeyValue(Symbol key, const T& value, bool overwrite)
{
    if (!overwrite && ExistKey(key, true))
        return;
    KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    GetKeyInfo(key, &record, &owner, eLookupCreate);
    if (record)
        SetKeyValueInternal(record, owner, &value, GetMetaClassDescription<T>());
}

// The parent list is the only reflected List of handles; the key map is
// described by name only.
template <>
struct MetaTypeName<PropertySet::ParentList> {
    static const char* Get()
    {
        static const char* const name = MetaTemplateTypeName<Handle<PropertySet>>("List");
        return name;
    }
};
template <>
struct MetaClassDescriber<PropertySet::ParentList> {
    static void Describe(MetaClassDescription* description);
};
template <>
struct MetaTypeName<PropertySet::KeyMap> {
    static const char* Get() { return PropertySet::KeyMap::GetMetaTypeName(); }
};
template <>
struct MetaClassDescriber<PropertySet::KeyMap> {
    static void Describe(MetaClassDescription* description);
};
