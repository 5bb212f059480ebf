#include "scene/seams/RenderListSeam.h"

#include "scene/render/SceneRenderListStandIn.h"

std::unique_ptr<SceneRenderList> RenderListSeam::CreateRenderList()
{
    return std::make_unique<SceneRenderListStandIn>();
}
