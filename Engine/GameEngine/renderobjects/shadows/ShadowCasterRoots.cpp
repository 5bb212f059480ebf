/*
 * Walks the scene's render objects once and records, for each visible shadow caster, its root
 * bone's node and skeleton transform.
 */
#include "renderobjects/shadows/ShadowCasterRoots.h"

#include "render/shadows/ShadowCaster.h"
#include "scene/agents/Agent.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"

void GatherShadowCasterRoots(Scene& scene, std::vector<ShadowCasterRoot>& out)
{
    static const Symbol kRoot("root");
    out.clear();
    AnimationSeam& animation = AnimationSeam::Get();
    for (RenderObjectInterface* object = scene.GetRenderObjects().GetHead(); object;
         object = Scene::RenderObjectList::Next(object)) {
        ShadowCaster* caster = object->GetShadowCaster();
        Agent* agent = object->mpAgent.get();
        // The null test on the caster must precede CastsShadows, and the agent's must precede the
        // dereference below.
        if (!caster || !caster->CastsShadows() || object->IsAgentHidden() || !agent)
            continue;
        AnimationSeam::Bone bone;
        // A found bone may still have no node; testing both keeps every entry's node non-null.
        if (animation.SkeletonInstanceFindNodeData(*agent, kRoot, bone) && bone.mpNode)
            out.push_back(ShadowCasterRoot{object, bone.mpNode, bone.mSkeletonTransform});
    }
}
