#pragma once

#include <vector>

#include "render/shadows/ShadowCasterRoot.h"

class Scene;

// The root bones ("root") of the scene's shadow casters whose agents have a
// skeleton with one, asked of the skeletons through AnimationSeam, for the
// shadow manager's frame (ShadowManager::Update). `out` is emptied first and
// keeps its capacity. Main thread only.
void GatherShadowCasterRoots(Scene& scene, std::vector<ShadowCasterRoot>& out);
