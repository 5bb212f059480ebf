#include "animation/chores/ChoreHold.h"

#include <utility>

#include "animation/chores/Chore.h"

void ChoreHold::Hold(Chore* chore)
{
    if (chore == mpChore)
        return;
    Release();
    if (!chore)
        return;
    // Locked before it counts: the chore stays while the count is up.
    mhChore = chore->GetHandleObjectInfo();
    mpChore = chore;
    ++chore->mPlaybackHolds;
}

void ChoreHold::Release()
{
    if (Chore* chore = std::exchange(mpChore, nullptr)) {
        // The last holder reads nothing of the chore any more.
        if (--chore->mPlaybackHolds == 0)
            chore->RemoveDeferredControlValues();
    }
    mhChore.Clear();
}
