#pragma once

#include "containers/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "shell/seams/Seam.h"

class MetaClassDescription;
class PlaybackController;

// What script threads need of playback controllers, which belong to the
// animation library above the runtime: the reference count a waiting thread
// holds, and the end callbacks through which a controller wakes it. The
// animation library installs the real one. Controllers given here are never
// null.
class ScriptControllerSeam : public Seam<ScriptControllerSeam> {
public:
    // The description of `PlaybackController`; null while no such type exists.
    virtual MetaClassDescription* GetPlaybackControllerDescription() { return nullptr; }
    virtual void PlaybackControllerModifyRefCount(PlaybackController*, int /*delta*/) {}
    // Appends to the controller's end callbacks, which own the callback from
    // then on. The stand-in has no controllers and lets it go.
    virtual void PlaybackControllerAddEndCallback(PlaybackController*, FunctionBase* callback)
    {
        Callbacks::DeleteIfOwned(callback);
    }
    // Removes and deletes the first end callback that IsEqual to `callback`;
    // nothing when none is.
    virtual void PlaybackControllerRemoveEndCallback(PlaybackController*, const FunctionBase& /*callback*/) {}
};
