#pragma once

#include <memory>
#include <optional>

#include "dlg/runtime/DlgCounted.h"
#include "dlg/runtime/DlgTransitionQueue.h"
#include "propertyset/PropertySet.h"

// The transient state of one run (pause flag, node budget, post-exit calls,
// choices on offer), shared by every context copied from the run's first.
// The set is made on first use and dies with the last context. It lives in
// the state's own pooled block: a trial run takes nothing from the heap.
class DlgRuntimeState : public DlgCounted {
public:
    PropertySet& GetProps()
    {
        if (!mProps)
            mProps.emplace();
        return *mProps;
    }
    bool HasProps() const { return mProps.has_value(); }

private:
    std::optional<PropertySet> mProps;
};

// The seat of a run's transition queue, shared the same way, so that a node
// deep inside nested runs queues where the outermost instance looks.
class DlgTransitionHolder : public DlgCounted {
public:
    DlgTransitionQueue& GetQueue()
    {
        if (!mpQueue)
            mpQueue = std::make_unique<DlgTransitionQueue>();
        return *mpQueue;
    }
    bool HasQueue() const { return mpQueue != nullptr; }

private:
    std::unique_ptr<DlgTransitionQueue> mpQueue;
};

using DlgCallbackHolder = DlgTransitionHolder;

// The queue of a run as it was, to put back after a trial run.
struct DlgTransitionSnapshot {
    bool mbHadQueue = false;
    std::unique_ptr<DlgTransitionQueue> mpQueue;
};
