#pragma once

#include <cstdint>

#include "dlg/runtime/DlgPooled.h"

// Counted by the Ptrs that hold it; deletes itself when the last lets go.
// Pooled (see DlgPooled).
class DlgCounted : public DlgPooled {
public:
    DlgCounted() = default;
    DlgCounted(const DlgCounted&) = delete;
    DlgCounted& operator=(const DlgCounted&) = delete;
    virtual ~DlgCounted() = default;

    // Out of line: inlined into a derived class's Ptr, the self-delete reads
    // to the optimizer as a delete at the base's offset.
    void ModifyRefCount(int delta);
    int GetRefCount() const { return mRefCount; }

private:
    int32_t mRefCount = 0;
};
