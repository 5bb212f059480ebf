#pragma once

#include <cstdint>

#include "render/effects/binaries/Z6EffectBinary.h"
#include "resource/Handle.h"

class Camera;
class Z6Effect;
class Z6RenderInst;

// Draws pass `pass` (-1: every pass) of the binary's effect over the current
// viewport with the screen quad, from a copy of the template instance when
// one is given. The caller sets the viewport and the target. Returns the
// effect it drew with; null, drawing nothing, without a binary or an effect.
Z6Effect* RenderScreenSpacePass(const Handle<Z6EffectBinary>& effectBinary, Camera* camera, int pass,
                                const Z6RenderInst* templateInstance);

// The selection-dimming overlay over a box given in pixels from the screen's
// top-left corner. Outside the forced aspect the corner is kept on screen.
void RenderDimSelection(int32_t x, int32_t y, int32_t width, int32_t height);
