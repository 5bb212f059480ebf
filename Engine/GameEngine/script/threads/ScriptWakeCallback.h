#pragma once

#include "propertyset/CountedMethod1.h"
#include "resource/Ptr.h"
#include "script/objects/ScriptObject.h"

// The wake-up callbacks of script threads: on a playback controller's end
// callbacks, and on a node-graph or classic dialog instance's end callbacks.
using ControllerWakeCallback = Method1<ScriptObject, PlaybackController, Ptr<ScriptObject>>;
using DialogWakeCallback = Method1<ScriptObject, int, Ptr<ScriptObject>>;
