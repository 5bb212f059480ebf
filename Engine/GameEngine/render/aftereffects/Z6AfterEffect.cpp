/*
 * Keeps the after-effect entries in one global list, finds them by id or by written slot, and
 * supplies the effect binaries their passes are drawn with. Construction links an entry and
 * destruction unlinks it, so creating and deleting are all the upkeep the list needs. Binaries are
 * fetched on demand and kept per quality level; the pass count is read through them.
 */
#include "render/aftereffects/Z6AfterEffect.h"

#include "render/device/RenderDevice.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"

Z6AfterEffect::Z6AfterEffect(int effectId) : mEffectId(effectId)
{
    GetList().Insert(GetList().GetHead(), this);
}

Z6AfterEffect::~Z6AfterEffect()
{
    GetList().Remove(this);
}

void Z6AfterEffect::AddOutputSlot(int slot)
{
    mOutputSlots.push_back(slot);
    if (slot == 0)
        mbWritesBackBuffer = true;
}

bool Z6AfterEffect::OutputsSlot(int slot) const
{
    for (int out : mOutputSlots)
        if (out == slot)
            return true;
    return false;
}

bool Z6AfterEffect::HasRenderedOutput() const
{
    for (int out : mOutputSlots) {
        auto found = RenderDevice::State().mRenderTargetSlots.find(out);
        if (found != RenderDevice::State().mRenderTargetSlots.end() && found->second.mbRendered)
            return true;
    }
    return false;
}

const Handle<Z6EffectBinary>& Z6AfterEffect::GetEffectBinary()
{
    const int level = GetEffectQualityLevel();
    // A binary that is not loaded yet is asked for again on each call, even at an unchanged level.
    if (level == mEffectQuality && mhEffectBinary.IsLoaded())
        return mhEffectBinary;
    mEffectQuality = level;
    mhEffectBinary = GetEffectBinaryForQuality(mEffectId, 0, level);
    return mhEffectBinary;
}

const Handle<Z6EffectBinary>& Z6AfterEffect::GetCopyEffectBinary()
{
    const int level = GetEffectQualityLevel();
    if (level == mCopyQuality && mhCopyBinary.IsLoaded())
        return mhCopyBinary;
    mCopyQuality = level;
    mhCopyBinary = GetEffectBinaryForQuality(eEffect_FX_Simple, 0, level);
    return mhCopyBinary;
}

Z6Effect* Z6AfterEffect::GetEffect()
{
    Z6EffectBinary* binary = GetEffectBinary().GetObject();
    return binary ? binary->GetEffect(0) : nullptr;
}

int Z6AfterEffect::GetPassCount()
{
    Z6Effect* effect = GetEffect();
    // Zero while there is no binary or effect, so AfterEffectNode::Run goes through no pass.
    return effect ? effect->GetPassCount() : 0;
}

Z6AfterEffect::EntryList& Z6AfterEffect::GetList()
{
    static EntryList sList;
    return sList;
}

Z6AfterEffect* Z6AfterEffect::FindProducing(int slot)
{
    // New entries go in at the head, so the tail is the oldest: for slot 20 this finds 45, not 47.
    for (Z6AfterEffect* e = GetList().GetTail(); e; e = EntryList::Prev(e))
        if (e->OutputsSlot(slot))
            return e;
    return nullptr;
}

Z6AfterEffect* Z6AfterEffect::Find(int effectId)
{
    for (Z6AfterEffect* e = GetList().GetHead(); e; e = EntryList::Next(e))
        if (e->mEffectId == effectId)
            return e;
    return nullptr;
}

void Z6AfterEffect::DeleteAll()
{
    // The destructor unlinks the head, which is what moves this loop on.
    while (Z6AfterEffect* e = GetList().GetHead())
        delete e;
}
