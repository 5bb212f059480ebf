#pragma once

#include <utility>
#include <vector>

#include "dlg/runtime/DlgTransitionQueue.h"

namespace dlg_test {

// The kinds and priorities queued, front first.
inline std::vector<std::pair<int, int>> Queued(const DlgTransitionQueue& queue)
{
    std::vector<std::pair<int, int>> out;
    for (const DlgTransition& entry : queue.GetEntries())
        out.emplace_back(entry.mKind, entry.mPriority);
    return out;
}

} // namespace dlg_test
