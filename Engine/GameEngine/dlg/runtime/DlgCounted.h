#pragma once

#include <cstdint>

// Counted by the Ptrs that hold it; deletes itself when the last lets go.
class DlgCounted {
public:
    DlgCounted() = default;
    DlgCounted(const DlgCounted&) = delete;
    DlgCounted& operator=(const DlgCounted&) = delete;
    virtual ~DlgCounted() = default;

    void ModifyRefCount(int delta)
    {
        mRefCount += delta;
        if (mRefCount <= 0)
            delete this;
    }
    int GetRefCount() const { return mRefCount; }

private:
    int32_t mRefCount = 0;
};
