/*
 * Supplies the behaviour animated values share: their heap, the defaults for plain values, and the
 * reflection entries that reach a concrete object from a base pointer. Serialize and
 * GetDynamicClassDescription both ask the value itself for its description and its complete
 * object, so the two stay matched when the base part sits inside a larger object. The key and
 * contribution defaults answer "none", and a class takes part by overriding them. RefreshIfDirty
 * passes control to the mixer part before a sample is written.
 */
#include "animvalues/AnimationValueInterfaceBase.h"

#include <new>

#include "animvalues/AnimationMixerInterface.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "core/memory/Heap.h"
#include "meta/MetaSerialize.h"

namespace {

// The base is abstract, so its member offsets are measured on the smallest
// value that can exist.
struct OffsetProbe final : AnimationValueInterfaceBase {
    MetaClassDescription* GetValueType() override { return nullptr; }
    void ComputeValue(void*, float, const float*) override {}
};

uint32_t BaseMemberOffset(const void* member, const OffsetProbe& probe)
{
    // Offsets are counted from the base part, not from the probe, because this description covers
    // the base part alone.
    const auto* base = static_cast<const AnimationValueInterfaceBase*>(&probe);
    return static_cast<uint32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(base));
}

// New answers null: only concrete values are created through a description.
constexpr MetaLifecycleTable kBaseLifecycle = {
    &MetaLifecycleAbstract<AnimationValueInterfaceBase>::New,
    &MetaLifecycleAbstract<AnimationValueInterfaceBase>::Delete,
    &MetaLifecycleAbstract<AnimationValueInterfaceBase>::Construct,
    &MetaLifecycleAbstract<AnimationValueInterfaceBase>::CopyConstruct,
    &MetaLifecycleAbstract<AnimationValueInterfaceBase>::Destroy,
    &AnimationValueInterfaceBase::GetDynamicClassDescription,
};

} // namespace

void* AnimationValueInterfaceBase::operator new(size_t size)
{
    void* p = Heap::Alloc(size);
    // A throwing operator new must not return null, since the new expression would go on to
    // construct the object at that address.
    if (!p)
        throw std::bad_alloc();
    return p;
}

void AnimationValueInterfaceBase::operator delete(void* p)
{
    Heap::Free(p);
}

void AnimationValueInterfaceBase::CollectValueNames(Set<Symbol>& names)
{
    if (!(mFlags & eValue_NotCollected))
        names.insert(mName);
}

MetaOpResult AnimationValueInterfaceBase::Serialize(AnimationValueSerializeContext* context, int)
{
    // A missing context and a context without a stream fail alike, before the value is asked for
    // anything.
    MetaStream* stream = context ? context->mpStream : nullptr;
    if (!stream)
        return eMetaOp_Fail;
    // Address and description go together: the member offsets in the description count from the
    // start of the complete object, which need not be this.
    return PerformMetaOperation(GetObjectAddress(), GetMetaClassDescription(), nullptr, eMetaOpSerialize,
                                &::MetaOperation_Serialize, stream);
}

AnimationMixerInterface* AnimationValueInterfaceBase::AddValue(PlaybackController*, AnimationValueInterfaceBase*,
                                                               const float*, int)
{
    return nullptr;
}

bool AnimationValueInterfaceBase::RemoveValue(PlaybackController*)
{
    return false;
}

int AnimationValueInterfaceBase::GetKeys(float*, int*, void*)
{
    return 0;
}

MetaClassDescription* AnimationValueInterfaceBase::DescribeBase(MetaClassDescription* d,
                                                                const MetaLifecycleTable* lifecycle,
                                                                MetaMemberDescription* base)
{
    d->mLifecycle = lifecycle;
    // Offset 0 is right only for a class whose base part lies at its very start.
    d->AddMember(base, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimationValueInterfaceBase>);
    return d;
}

MetaClassDescription* AnimationValueInterfaceBase::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<AnimationValueInterfaceBase>();
}

void AnimationValueInterfaceBase::RefreshIfDirty()
{
    // The dirty bit is not cleared here; that is left to Refresh. If the bit is set on a value
    // with no mixer part, nothing happens and the bit stays set.
    if (!(mFlags & eValue_MixerDirty))
        return;
    if (AnimationMixerInterface* mixer = AsMixer())
        mixer->Refresh();
}

MetaClassDescription* AnimationValueInterfaceBase::DescribeMetaClass(MetaClassDescription* d)
{
    // The records are static because the description links to them after this call returns, while
    // the probe is needed only to measure offsets.
    static MetaMemberDescription sName, sFlags;
    const OffsetProbe probe;
    d->mLifecycle = &kBaseLifecycle;
    d->AddMember(&sName, "mName", BaseMemberOffset(&probe.mName, probe), 0, &::GetMetaClassDescription<Symbol>);
    d->AddMember(&sFlags, "mFlags", BaseMemberOffset(&probe.mFlags, probe), 0, &::GetMetaClassDescription<int>);
    return d;
}

void AnimationValueInterfaceBase::GetDynamicClassDescription(void** object, MetaClassDescription** description)
{
    if (!object || !*object || !description)
        return;
    // The pointer arrives untyped, so this cast cannot adjust it: callers must pass the address of
    // the base part, and get the complete object back in its place.
    auto* value = static_cast<AnimationValueInterfaceBase*>(*object);
    *description = value->GetMetaClassDescription();
    *object = value->GetObjectAddress();
}
