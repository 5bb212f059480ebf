#pragma once

#include "render/effects/binaries/Z6EffectBinary.h"
#include "resource/Handle.h"

class Camera;
class Z6RenderTarget;

// One screen-space pass of an after effect, drawn straight into `target`
// (null: the back buffer; nothing is bound without a device), cleared
// first to the device's clear colour unless `clearTarget` is false, with
// the target's letterboxed viewport. `readsTarget`: the pass samples the
// target it draws into, so the clear is always done. Main thread only.
void DrawAfterEffectPass(Z6RenderTarget* target, bool clearTarget, const Handle<Z6EffectBinary>& effectBinary,
                         Camera* camera, int pass, bool readsTarget = true);
