#include "script/callbacks/ScriptCallbackQueue.h"
#include "script/ScriptManager.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

void ScriptManager::Update()
{
    StepGarbageCollection();
    PollOrphanedSleepHandlers();
    ScriptCallbackQueue::RunPending(GetState());
    if (!sRuntimeState.mPendingLoadName.empty()) {
        // Taken out first: a load the script itself queues waits for the
        // next update instead of being wiped here.
        const String name = sRuntimeState.mPendingLoadName;
        sRuntimeState.mPendingLoadName.clear();
        Initialize();
        DoLoad(name);
    } else if (!GetState()) {
        Initialize();
    }
    UpdateThreads(GameEngine::GetFrameTimer().GetFrameTime());
    ReapDeadThreads();
}
