// The global controller list: the frame update, deletion of unreferenced
// controllers and the end of everything.
//
// Deleting a controller runs foreign code (attachments' destructors, the
// script object letting go), which may drop references, end controllers or
// ask for deletion again. So one pass deletes at a time: a request made
// while it runs only asks it for another pass; a walk's next controller is
// moved on when that controller leaves the list; and a controller whose
// callbacks are running is never deleted under them.

#include "animation/controllers/PlaybackController.h"

#include <cstddef>

namespace {

constexpr size_t kCacheLine = 64;

} // namespace

PlaybackController::List PlaybackController::sControllers;
PlaybackController::ListWalk* PlaybackController::spWalks = nullptr;
bool PlaybackController::sbPassRunning = false;
bool PlaybackController::sbPassRequested = false;

// A walk over the global list, registered for its scope so that Unlink can
// move it on past a controller that leaves.
class PlaybackController::ListWalk {
public:
    ListWalk() : mpNext(sControllers.GetHead()), mpOuter(spWalks) { spWalks = this; }
    ~ListWalk() { spWalks = mpOuter; }
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

    // The next controller; its successor is read before the caller handles it
    // and fetched meanwhile: the list's order is not the memory's, and the
    // frame update's time with many controllers is that of their misses.
    PlaybackController* Next()
    {
        PlaybackController* controller = mpNext;
        if (controller) {
            mpNext = List::Next(controller);
            if (mpNext) {
                __builtin_prefetch(mpNext);
                __builtin_prefetch(reinterpret_cast<const char*>(mpNext) + kCacheLine);
            }
        }
        return controller;
    }

    PlaybackController* mpNext;
    ListWalk* mpOuter;
};

void PlaybackController::Unlink()
{
    for (ListWalk* walk = spWalks; walk; walk = walk->mpOuter)
        if (walk->mpNext == this)
            walk->mpNext = List::Next(this);
    sControllers.Remove(this);
}

bool PlaybackController::DeletePass(float gameDelta, float realDelta, bool step)
{
    bool deleted = false;
    ListWalk walk;
    while (PlaybackController* controller = walk.Next()) {
        const float delta = (controller->mFlags & eNoTimeSync) ? realDelta : gameDelta;
        if (step && delta > 0.0f) {
            if (controller->mFlags & eJustStarted) {
                controller->mFlags &= ~eJustStarted;
            } else if (controller->mFlags & eEndReached) {
                controller->CallCallbacks(controller->mEndCallbacks);
                controller->mFlags &= ~eEndReached;
                // Held paused on its end (eEndPause): done, yet still active.
                if (controller->mFlags & ePaused)
                    controller->mFlags |= eDone;
                else
                    controller->Complete();
            } else {
                controller->Update(gameDelta, realDelta);
            }
        }
        if (controller->IsDeletable()) {
            TypeBlockPool<PlaybackController>::Delete(controller);
            deleted = true;
        }
    }
    return deleted;
}

void PlaybackController::UpdateAll(float gameDelta, float realDelta)
{
    if (sbPassRunning) {
        sbPassRequested = true;
        return;
    }
    sbPassRunning = true;
    bool step = true;
    for (;;) {
        sbPassRequested = false;
        const bool deleted = DeletePass(gameDelta, realDelta, step);
        // Deleting lets go of parents, children and siblings: more may be free.
        if (!deleted && !sbPassRequested)
            break;
        step = false;
    }
    sbPassRunning = false;
}

void PlaybackController::DeleteUnreferenced()
{
    UpdateAll(0.0f, 0.0f);
}

void PlaybackController::EndAll()
{
    {
        ListWalk walk;
        while (PlaybackController* controller = walk.Next()) {
            controller->CallCallbacks(controller->mEndCallbacks);
            controller->Complete();
        }
    }
    DeleteUnreferenced();
}
