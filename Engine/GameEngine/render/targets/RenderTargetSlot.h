#pragma once

#include <cstdint>

class Z6RenderTarget;

// One of the numbered targets the frame's passes draw into and read from
// (RenderDevice::GetSlotRenderTarget). Its targets come from the pool when a
// frame first needs them. A slot may pair its primary target with a second
// one and alternate (ping-pong), so that a pass reads the previous content
// while it writes the next.
struct RenderTargetSlot {
    static constexpr int kSlotCount = 34;

    // An id looked up without a record gets a record with id kSlotCount.
    int32_t mId = kSlotCount;
    Z6RenderTarget* mTarget = nullptr;
    Z6RenderTarget* mSecondTarget = nullptr;
    // With a second target: the content, and the other target of the pair.
    Z6RenderTarget* mCurrent = nullptr;
    Z6RenderTarget* mOther = nullptr;
    // A pass wrote the slot in this frame.
    bool mbRendered = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    Z6RenderTarget* GetCurrent() const { return mSecondTarget ? mCurrent : mTarget; }
    // Replaces the second target by a new one from the pool. Bit 0 of
    // `flags`: the pair starts on the primary target, with no other; else the
    // second target is current and the primary the other.
    void AllocateSecond(uint32_t flags);
    // False without a second target.
    bool Swap();
    void ReleaseSecond();
};
