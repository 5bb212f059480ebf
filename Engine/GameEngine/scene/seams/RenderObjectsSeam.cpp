#include "scene/seams/RenderObjectsSeam.h"

#include "scene/render/SceneRenderListStandIn.h"

std::unique_ptr<SceneRenderList> RenderObjectsSeam::CreateRenderList()
{
    return std::make_unique<SceneRenderListStandIn>();
}
