#pragma once

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "scene/Scene.h"

// Scene requests made by scripts (SceneOpen, SceneAdd, SceneRemove) and
// carried out by Scene::ProcessPendingOpens in the next engine frame. The
// queues are plain main-thread containers.

// The pending open: the scene's resource name (extension included) and a
// Lua command run once it is open. An empty name: no open pending.
struct PendingSceneOpen {
    String mSceneName;
    String mCommand;
};

// The requests not carried out yet: the open, the adds and the removals in
// the order they were queued. Only the verbs below change them.
const PendingSceneOpen& GetPendingSceneOpen();
const DCArray<Scene::AddSceneInfo>& GetPendingSceneAdds();
const DCArray<String>& GetPendingSceneRemovals();

// Replaces any open requested earlier in the frame.
void SetPendingSceneOpen(const String& sceneName, const String& command);
// Calls the script function "EngineOnScenePreOpen", when there is one, with
// the name of the open pending now (not the one about to be requested),
// then runs the pending key callbacks. Without that function nothing runs:
// the key callbacks wait for the frame. SceneOpen calls this first.
void RunEngineOnScenePreOpen();
// An add whose name equals a queued one exactly (letter case counts) is
// dropped; otherwise it is appended.
void QueueSceneAdd(const String& sceneName, const String& command);
// The name as given (SceneRemove forces the scene extension first).
void QueueSceneRemoval(const String& sceneName);
// Forgets every request not carried out yet and gives the queues' memory
// back, as at start-up (tests, between runs).
void ClearPendingSceneRequests();
