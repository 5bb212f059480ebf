#pragma once

#include <memory>

#include "scene/render/SceneRenderList.h"
#include "shell/seams/Seam.h"

// The render lists, built above the scenes: every scene makes its own list
// through it when it is made. The stand-in makes a SceneRenderListStandIn,
// which files nothing. Main thread only.
class RenderListSeam : public Seam<RenderListSeam> {
public:
    virtual std::unique_ptr<SceneRenderList> CreateRenderList();
};
