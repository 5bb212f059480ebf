/*
 * Files a pair of instances, one opaque and one blended, for a render object into the context's
 * render list. The shorter overload only supplies the frame heap; the other does the work on
 * whichever heap it is given.
 */
#include "renderobjects/objects/RenderObjectSubmit.h"

#include "render/instances/Z6RenderInst.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "scene/render/RenderObjectInterface.h"
#include "shell/GameEngine.h"

bool SubmitBaseRenderInstances(RenderObjectInterface& object, const RenderSubmitContext& context)
{
    return SubmitBaseRenderInstances(GameEngine::GetFrameHeap(), object, context);
}

bool SubmitBaseRenderInstances(LinearHeap& heap, RenderObjectInterface& object, const RenderSubmitContext& context)
{
    Z6RenderInst* opaque = Z6RenderInst::Create(heap);
    Z6RenderInst* blended = Z6RenderInst::Create(heap);
    // Tested before either instance is filed, so a false return, also given for a context without
    // a list, leaves no half pair behind.
    if (!opaque || !blended || !context.mpRenderList)
        return false;
    opaque->SetSortKey(3, object.mRenderLayer, 0, 0.0f, true);
    blended->SetSortKey(1, object.mRenderLayer, 0, 0.0f, true);
    opaque->ResolveDefaults();
    blended->ResolveDefaults();
    context.mpRenderList->AddInstance(3, opaque);
    context.mpRenderList->AddInstance(RenderList::kLayerAlpha, blended);
    return true;
}
