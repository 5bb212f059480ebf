/*
 * Runs one mixer class on HandleBase for many handle types while giving each type a class
 * description of its own. A fixed table of slots ties a handle type to its description;
 * CreateForeignHandleMixer finds or claims the slot, describes it and builds a mixer that points
 * at it. Slots are never given back.
 */
#include "animation/mixing/ForeignHandleMixer.h"

#include <array>
#include <cstddef>
#include <new>
#include <utility>

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/mixing/HandleMixingRules.h"
#include "animation/mixing/ValueMixingWalk.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaTypeName.h"

namespace {

// Handle<R> adds nothing to HandleBase, so the output records of every
// handle type share one layout and one walk serves them all; what differs
// per type is only the descriptions, kept here.
struct AnyResource;
// The cast in ComputeValue relies on this: if Handle<R> outgrew its base, the records would no
// longer line up.
static_assert(sizeof(Handle<AnyResource>) == sizeof(HandleBase));

constexpr size_t kSlotCount = 32;

// A null mpHandleType marks a free slot. The descriptions live in the static array, so their
// addresses stay valid.
struct Slot {
    MetaClassDescription* mpHandleType;
    MetaClassDescription mDescription;
    MetaMemberDescription mBase;
};

// Zero-filled like every static description.
constinit std::array<Slot, kSlotCount> sSlots{};

class ForeignHandleMixer final : public AnimationMixerBase {
public:
    explicit ForeignHandleMixer(Slot* slot) : mpSlot(slot) {}

    static ForeignHandleMixer* Create(Slot* slot)
    {
        // Bypasses the throwing operator new, so running out of memory gives null. The block has
        // the same source, so a plain delete still fits.
        void* block = AllocateBlock(sizeof(ForeignHandleMixer));
        return block ? new (block) ForeignHandleMixer(slot) : nullptr;
    }

    MetaClassDescription* GetValueType() override { return mpSlot->mpHandleType; }
    // `output` is a ComputedValue<Handle<R>>, read as its base's.
    void ComputeValue(void* output, float, const float* contribution) override
    {
        if (!output) {
            RefreshIfDirty();
            return;
        }
        MixValues<HandleBase>(*this, *static_cast<ComputedValue<HandleBase>*>(output),
                              contribution ? *contribution : 1.0f);
    }
    AnimationMixerInterface* AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value,
                                      const float* weights, int unused) override
    {
        return AnimationMixerBase::AddValue(controller, value, weights, unused);
    }
    void CollectValueNames(Set<Symbol>& names) override { AnimationValueInterfaceBase::CollectValueNames(names); }
    MetaClassDescription* GetMetaClassDescription() override;

    // As every mixer's copy: no contributions, no enclosing mixer.
    static void CopyConstruct(void* address, const void* source)
    {
        if (!address || !source)
            return;
        const auto* from = static_cast<const ForeignHandleMixer*>(source);
        auto* copy = new (address) ForeignHandleMixer(from->mpSlot);
        copy->mName = from->mName;
        // The copied flags describe the source's entries, which the copy lacks. The dirty bit
        // makes its first rebuild, over empty lists, set inactive and clear additive.
        copy->mFlags = from->mFlags | eValueDirty;
        copy->mMinAdditivePriority = from->mMinAdditivePriority;
    }

    Slot* mpSlot;
};

// New and Construct must know the handle type: one table per slot.
template <size_t I>
struct SlotLifecycle {
    static void* New() { return ForeignHandleMixer::Create(&sSlots[I]); }
    static void Delete(void* object) { delete static_cast<ForeignHandleMixer*>(object); }
    // Construct and Destroy work in memory the caller holds, while New and Delete also take and
    // return the block, so the pairs must not be crossed.
    static void Construct(void* address)
    {
        if (address)
            new (address) ForeignHandleMixer(&sSlots[I]);
    }
    static void Destroy(void* object)
    {
        if (object)
            static_cast<ForeignHandleMixer*>(object)->~ForeignHandleMixer();
    }
    static constexpr MetaLifecycleTable kTable = {
        &New,       &Delete,
        &Construct, &ForeignHandleMixer::CopyConstruct,
        &Destroy,   &AnimationValueInterfaceBase::GetDynamicClassDescription,
    };
};

template <size_t... I>
constexpr std::array<const MetaLifecycleTable*, kSlotCount> LifecycleTables(std::index_sequence<I...>)
{
    // Expands to the addresses of the tables for slots 0 to 31, in order.
    return {&SlotLifecycle<I>::kTable...};
}

constexpr std::array<const MetaLifecycleTable*, kSlotCount> kLifecycles =
    LifecycleTables(std::make_index_sequence<kSlotCount>());

// Built on first use, and again after the reflection shutdown cleared it.
MetaClassDescription* Describe(Slot& slot)
{
    MetaClassDescription* d = &slot.mDescription;
    if (d->IsInitialized())
        return d;
    d->Initialize(MetaComposeTemplateTypeName("AnimationMixer", {slot.mpHandleType->mTypeName}));
    d->mSize = static_cast<uint32_t>(sizeof(ForeignHandleMixer));
    // The slot's place in the array picks the table whose New and Construct were compiled for that
    // index, so `slot` must be an element of sSlots.
    d->mLifecycle = kLifecycles[size_t(&slot - sSlots.data())];
    d->AddMember(&slot.mBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                 &::GetMetaClassDescription<AnimationValueInterfaceBase>);
    return d;
}

MetaClassDescription* ForeignHandleMixer::GetMetaClassDescription()
{
    return Describe(*mpSlot);
}

} // namespace

AnimationMixerBase* CreateForeignHandleMixer(MetaClassDescription* handleType)
{
    if (!handleType || !(handleType->mFlags & eMetaClass_Handle))
        return nullptr;
    // Slots fill from the front without gaps, so reaching a free one proves the type has none yet.
    // With A and B in slots 0 and 1, a request for B stops at 1 and one for C claims 2.
    for (Slot& slot : sSlots) {
        if (!slot.mpHandleType)
            slot.mpHandleType = handleType;
        if (slot.mpHandleType == handleType) {
            // Needed for a known type too, since its description may have been cleared since the
            // last call.
            Describe(slot);
            return ForeignHandleMixer::Create(&slot);
        }
    }
    return nullptr;
}
