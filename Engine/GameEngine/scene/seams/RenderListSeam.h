#pragma once

#include <memory>

#include "core/seams/Seam.h"
#include "scene/render/SceneRenderList.h"

// The render lists, built above the scenes: every scene makes its own list
// through it when it is made. The stand-in makes a SceneRenderListStandIn,
// which files nothing. Main thread only.
class RenderListSeam : public Seam<RenderListSeam> {
public:
    virtual std::unique_ptr<SceneRenderList> CreateRenderList();
};
