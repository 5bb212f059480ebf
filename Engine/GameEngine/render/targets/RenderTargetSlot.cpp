#include "render/targets/RenderTargetSlot.h"

#include "render/targets/RenderTargetPool.h"
#include "render/targets/RenderTargetSlotTable.h"
#include "render/targets/Z6RenderTarget.h"

void RenderTargetSlot::AllocateSecond(uint32_t flags)
{
    if (mSecondTarget)
        ReleaseSecond();
    const SlotTargetRequest request = SecondTargetRequestOf(*this);
    mSecondTarget = RenderTargetPool::Acquire(request.mWidth, request.mHeight, request.mKind);
    // Without a second target there is no pair: the slot stays on its
    // primary, rather than being read and written as one target.
    if (!mSecondTarget)
        return;
    if (flags & 1) {
        mCurrent = mTarget;
        mOther = nullptr;
    } else {
        mCurrent = mSecondTarget;
        mOther = mTarget;
    }
}

bool RenderTargetSlot::Swap()
{
    if (!mSecondTarget)
        return false;
    Z6RenderTarget* const wasCurrent = mCurrent;
    mOther = wasCurrent;
    mCurrent = wasCurrent == mSecondTarget ? mTarget : mSecondTarget;
    return true;
}

void RenderTargetSlot::ReleaseSecond()
{
    RenderTargetPool::ReleaseTarget(mSecondTarget);
    mSecondTarget = nullptr;
    mCurrent = nullptr;
    mOther = nullptr;
}
