/*
 * Makes, copies, prunes and streams up to three property sets per object, each made on demand
 * through its meta class description and freed by the same route. Slot turns a kind into the
 * pointer that holds its set, and GetProps and DeleteProps keep that pointer and the kind's bit in
 * mFlags in step. In a stream the flags come first and tell the reader which sets follow, so the
 * writer and the reader must walk kKinds in the same order.
 */
#include "dlg/props/DlgObjectProps.h"

#include "core/console/ConsoleBase.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

PropertySet* NewSet()
{
    return static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
}

void DeleteSet(PropertySet* set)
{
    GetMetaClassDescription<PropertySet>()->Delete(set);
}

} // namespace

DlgObjectProps::DlgObjectProps(const DlgObjectProps& other)
{
    CopyFrom(other, true);
}

DlgObjectProps& DlgObjectProps::operator=(const DlgObjectProps& other)
{
    // CopyFrom clears the target first, so without this test an object assigned to itself would
    // delete the very sets it is about to read.
    if (this != &other)
        CopyFrom(other, true);
    return *this;
}

DlgObjectProps::~DlgObjectProps()
{
    DeleteAllProps();
}

// Kinds are bit values, not indexes: 1, 2 and 4 have a slot, while 0 or a combination such as 3
// gives null, which callers must check for.
Ptr<PropertySet>* DlgObjectProps::Slot(int kind)
{
    switch (kind) {
    case eUserProps: return &mpUserProps;
    case eProductionProps: return &mpProductionProps;
    case eLangProps: return &mpLangProps;
    default: return nullptr;
    }
}

bool DlgObjectProps::HasProps(int kind) const
{
    return const_cast<DlgObjectProps*>(this)->Slot(kind) && mFlags.Test(uint32_t(kind));
}

PropertySet* DlgObjectProps::FindProps(int kind) const
{
    Ptr<PropertySet>* slot = const_cast<DlgObjectProps*>(this)->Slot(kind);
    return slot ? slot->get() : nullptr;
}

Ptr<PropertySet> DlgObjectProps::GetProps(int kind)
{
    Ptr<PropertySet>* slot = Slot(kind);
    if (!slot) {
        // The fallback is made once and kept. It is not put in a slot here, so DeleteAllProps of
        // the calling object does not free it.
        static PropertySet* sFallback = nullptr;
        if (!sFallback)
            sFallback = NewSet();
        ConsolePrintf(0, nullptr, "DlgObjectProps: %d names no property kind; the shared fallback set is used\n", kind);
        return Ptr<PropertySet>(sFallback);
    }
    if (!*slot) {
        *slot = NewSet();
        // The bit is set only when a set was really made. After a failed New both slot and bit
        // stay empty, and the next call tries again.
        if (*slot)
            mFlags.Set(uint32_t(kind));
    }
    return *slot;
}

void DlgObjectProps::DeleteProps(int kind)
{
    Ptr<PropertySet>* slot = Slot(kind);
    if (!slot || !*slot)
        return;
    // The set is deleted outright, so a pointer that a caller kept from GetProps or FindProps is
    // no longer valid after this.
    DeleteSet(slot->get());
    *slot = nullptr;
    mFlags.Clear(uint32_t(kind));
}

void DlgObjectProps::DeleteAllProps()
{
    for (int kind : kKinds)
        DeleteProps(kind);
}

void DlgObjectProps::PruneProps(int kind)
{
    // A set that only inherits keys counts as empty here, so pruning it also loses its links to
    // its parents.
    if (HasProps(kind) && (!FindProps(kind) || FindProps(kind)->GetNumKeys(false) == 0))
        DeleteProps(kind);
}

void DlgObjectProps::CopyFrom(const DlgObjectProps& source, bool clearFirst)
{
    // Without clearFirst the source's keys are imported into the sets already held, and kinds that
    // the source lacks stay as they are.
    if (clearFirst)
        DeleteAllProps();
    for (int kind : kKinds) {
        PropertySet* from = source.HasProps(kind) ? source.FindProps(kind) : nullptr;
        if (!from)
            continue;
        if (Ptr<PropertySet> to = GetProps(kind))
            to->ImportKeysFrom(*from, false, false, Handle<PropertySet>());
    }
}

void DlgObjectProps::RemoveLanguageKeys(int kind, bool notify)
{
    PropertySet* set = FindProps(kind);
    if (!set)
        return;
    MetaClassDescription* proxy = GetMetaClassDescription<LanguageResProxy>();
    Set<Symbol> keys;
    // The keys are gathered before any is removed, because RemoveKey changes the set that a direct
    // walk would be going through.
    set->GetKeys(keys, false);
    bool removed = false;
    for (const Symbol& key : keys) {
        PropertySet::KeyInfo* info = set->FindLocalKey(key);
        // RemoveKey stands to the left of the || so that it still runs once an earlier key has
        // made removed true.
        if (info && info->mValue.GetType() == proxy)
            removed = set->RemoveKey(key) || removed;
    }
    if (removed && notify)
        set->ProcessPendingCallbacks();
}

void DlgObjectProps::RemoveAllLanguageKeys(bool notify)
{
    for (int kind : kKinds)
        RemoveLanguageKeys(kind, notify);
}

void DlgObjectProps::CollectLanguageResources(int kind, Set<Ptr<LanguageResProxy>>& out)
{
    PropertySet* set = FindProps(kind);
    if (!set)
        return;
    MetaClassDescription* proxy = GetMetaClassDescription<LanguageResProxy>();
    Set<Symbol> keys;
    set->GetKeys(keys, true);
    for (const Symbol& key : keys) {
        if (set->GetKeyMetaClassDescription(key) != proxy)
            continue;
        // What goes into out is the pointer the property set hands back, not a copy of the proxy.
        // Nothing clears out, which lets CollectAllLanguageResources gather all three kinds into
        // one set.
        if (auto* value = set->GetKeyValuePtr<LanguageResProxy>(key, true))
            out.insert(Ptr<LanguageResProxy>(value));
    }
}

void DlgObjectProps::CollectAllLanguageResources(Set<Ptr<LanguageResProxy>>& out)
{
    for (int kind : kKinds)
        CollectLanguageResources(kind, out);
}

namespace {

// Sets without keys of their own are left out for the duration of one write
// or state pass; the object gets them back afterwards.
class EmptySetsLeftOut {
public:
    explicit EmptySetsLeftOut(DlgObjectProps& props)
        : mProps(props), mUser(props.mpUserProps), mProduction(props.mpProductionProps), mLang(props.mpLangProps),
          mFlags(props.mFlags)
    {
        // Only the bit is cleared; the pointer stays, and HasProps then reports the kind as
        // absent. With keys in the user set and none in the production set, flags of 3 become 1
        // for the pass.
        for (int kind : DlgObjectProps::kKinds) {
            PropertySet* set = props.FindProps(kind);
            if (props.HasProps(kind) && (!set || set->GetNumKeys(false) == 0))
                props.mFlags.Clear(uint32_t(kind));
        }
    }
    // Runs on leaving the scope, after the pass has used the reduced flags, and gives the object
    // back the pointers and bits it had at the start.
    ~EmptySetsLeftOut()
    {
        mProps.mpUserProps = mUser;
        mProps.mpProductionProps = mProduction;
        mProps.mpLangProps = mLang;
        mProps.mFlags = mFlags;
    }
    EmptySetsLeftOut(const EmptySetsLeftOut&) = delete;
    EmptySetsLeftOut& operator=(const EmptySetsLeftOut&) = delete;

private:
    DlgObjectProps& mProps;
    Ptr<PropertySet> mUser, mProduction, mLang;
    Flags mFlags;
};

// Writing and the state pass alike: the member ("mFlags") by the default
// operation, then each kept set by the property set's own, in kind order.
MetaOpResult WithStoredSets(DlgObjectProps& props, int id, MetaOperation fallback,
                            MetaClassDescription* pClassDescription, MetaMemberDescription* pContextDescription,
                            void* pUserData)
{
    // This must come before the fallback runs, since that call puts out mFlags. If the bit of an
    // empty set were still there, a reader would expect a set that the loop below skips.
    EmptySetsLeftOut leftOut(props);
    bool ok = fallback(&props, pClassDescription, pContextDescription, pUserData) != eMetaOp_Fail;
    for (int kind : DlgObjectProps::kKinds) {
        // The operation stands to the left of the &&, so a failure in one set does not keep the
        // later ones from being handled; it still makes the result a failure.
        if (props.HasProps(kind))
            ok = PerformMetaOperation(props.FindProps(kind), GetMetaClassDescription<PropertySet>(), nullptr, id,
                                      fallback, pUserData) != eMetaOp_Fail &&
                 ok;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

} // namespace

// The sets follow the members directly, outside their blocks, in kind order.
// A read replaces every set the object held.
MetaOpResult DlgObjectProps::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                     MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* props = static_cast<DlgObjectProps*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!props || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting())
        return WithStoredSets(*props, eMetaOpSerialize, &::MetaOperation_Serialize, pClassDescription,
                              pContextDescription, pUserData);
    props->DeleteAllProps();
    bool ok = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData) != eMetaOp_Fail;
    // The bits just read say which sets follow, but none of those sets exists yet. The flags are
    // emptied so that GetProps sets each bit as it makes its set. With 5 stored, the user set and
    // then the set of kind 4 are read, and production is skipped.
    const Flags stored = props->mFlags;
    props->mFlags = Flags();
    for (int kind : kKinds) {
        if (!stored.Test(uint32_t(kind)) || !ok || stream->HasFailed())
            continue;
        Ptr<PropertySet> set = props->GetProps(kind);
        ok = set && PerformMetaOperation(set.get(), GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                         &::MetaOperation_Serialize, stream) != eMetaOp_Fail;
    }
    if (!ok || stream->HasFailed()) {
        // Sets read before the failure go too, so the object ends with no sets instead of some of
        // them.
        props->DeleteAllProps();
        return eMetaOp_Fail;
    }
    // Bits that name no kind are kept from the stream. A stored 13 gives 8 here, while its 1 and 4
    // were already set by GetProps.
    props->mFlags.Set(stored.mFlags & ~uint32_t(eUserProps | eProductionProps | eLangProps));
    return eMetaOp_Succeed;
}

MetaOpResult DlgObjectProps::MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                       MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* props = static_cast<DlgObjectProps*>(pObj);
    if (!props || !pUserData)
        return eMetaOp_Fail;
    return WithStoredSets(*props, eMetaOpObjectState, &::MetaOperation_ObjectState, pClassDescription,
                          pContextDescription, pUserData);
}

MetaClassDescription* DlgObjectProps::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sFlags;
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &MetaLifecycle<DlgObjectProps>::kTable;
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize,
                                             &DlgObjectProps::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState,
                                             &DlgObjectProps::MetaOperation_ObjectState);
    // Only the flags are described as a member. The default operations therefore do not reach the
    // three sets, which is why both operations above handle them by hand.
    description->AddMember(&sFlags, "mFlags", MetaMemberOffset(&DlgObjectProps::mFlags), 0x20,
                           &GetMetaClassDescription<Flags>);
    return description;
}
