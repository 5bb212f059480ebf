/*
 * Pairs the scene's shadow-casting lights with the casters their light groups reach, then gives
 * the pairs cameras and depth targets. Update runs the steps in order (lists, cameras, targets,
 * depth buffer) and stops with false at the first that fails. The caster and light lists are kept
 * between calls, so the pairs are rebuilt only when a list changes or a paired light has died.
 * Targets stay in the manager's own pool until ReleaseShadowTargets hands them back.
 */
#include "render/shadows/ShadowManager.h"

#include <algorithm>

#include "render/shadows/ShadowCaster.h"
#include "render/targets/RenderTargetPool.h"
#include "render/targets/Z6RenderTarget.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightGroup.h"
#include "scene/nodes/Node.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/Scene.h"

namespace {

constexpr float kMinDirectionLength = 1e-20f;
// Applied to the radius only when the object's scale is not exactly 1.
constexpr float kScaledSphereMargin = 1.3f;

// The first of the caster's groups that the scene has (none made).
LightGroup* FindCasterGroup(Scene& scene, ShadowCaster& caster)
{
    const int count = caster.GetLightGroupNameCount();
    for (int i = 0; i < count; ++i)
        if (LightGroup* group = scene.GetLightGroup(caster.GetLightGroupName(i), false))
            return group;
    return nullptr;
}

// Makes the light's cameras for its casters; whether that made any camera
// agent (which runs the game's set-up, which may change the scene).
bool UpdateCameras(LightInstance& light, int count)
{
    bool creates = false;
    // The missing cameras have to be looked for before UpdateShadowCameras makes them; asked
    // afterwards, this would report nothing new.
    for (int i = 0; i < std::min(count, LightInstance::kMaxShadowCameras); ++i)
        creates = creates || !light.GetShadowCamera(uint32_t(i));
    light.UpdateShadowCameras(count);
    return creates;
}

} // namespace

ShadowManager::ShadowManager(Scene* owner) : scene(owner) {}

ShadowManager::~ShadowManager()
{
    ReleaseShadowTargets();
}

bool ShadowManager::Update(std::span<const ShadowCasterRoot> roots)
{
    // The order matters: cameras are placed for the pairs the first step leaves, and targets are
    // dealt out to those same pairs.
    if (!UpdateShadowLightSet() || !PlaceShadowCameras(roots) || !AllocateShadowTargets())
        return false;
    return EnsureDepthBuffer(depthBuffer, shadowMapSize);
}

void ShadowManager::CollectCasters(std::vector<RenderObjectInterface*>& out) const
{
    out.clear();
    for (RenderObjectInterface* object = scene->GetRenderObjects().GetHead(); object;
         object = Scene::RenderObjectList::Next(object)) {
        ShadowCaster* caster = object->GetShadowCaster();
        if (caster && caster->CastsShadows() && !object->IsAgentHidden())
            out.push_back(object);
    }
}

void ShadowManager::CollectLights(std::vector<LightInstance*>& out) const
{
    out.clear();
    for (LightInstance* light = scene->GetLightInstances().GetHead(); light;
         light = LinkedList<LightInstance, 0>::Next(light))
        if (light->CastsShadows() && light->mbTurnedOn)
            out.push_back(light);
}

bool ShadowManager::UpdateShadowLightSet()
{
    if (!scene)
        return false;
    // The lists are gathered into scratch vectors so that they can be compared with the last ones;
    // swapping instead of copying lets both vectors keep their storage.
    CollectCasters(mScratchCasters);
    CollectLights(mScratchLights);
    if (mScratchCasters.empty() || mScratchLights.empty())
        return false;
    bool changed = false;
    // The comparison covers order as well as content, so the same casters in another order also
    // cause a rebuild.
    if (mScratchCasters != casters) {
        casters.swap(mScratchCasters);
        changed = true;
    }
    if (mScratchLights != lightList) {
        lightList.swap(mScratchLights);
        changed = true;
    }
    // A light gone with a new one made at its address leaves the list as it
    // was: its entry must go all the same.
    for (const Z6ShadowLight& entry : shadowLights)
        changed = changed || !entry.light.get();
    if (changed)
        RebuildShadowLights();
    return !shadowLights.empty();
}

void ShadowManager::RebuildShadowLights()
{
    shadowLights.clear();
    for (LightInstance* light : lightList) {
        light->SetAllShadowCamerasValid();
        Z6ShadowLight entry;
        for (RenderObjectInterface* object : casters) {
            // The caster pointer needs no test here, since CollectCasters only lets through
            // objects that have one. An object is matched through the first of its groups found in
            // the scene; later groups are not tried.
            LightGroup* group = FindCasterGroup(*scene, *object->GetShadowCaster());
            if (group && group->HasLight(light))
                entry.casters.push_back(object);
        }
        // A light that reaches no caster gets no entry, so every entry has at least one caster.
        if (entry.casters.empty())
            continue;
        entry.light = light;
        shadowLights.push_back(std::move(entry));
    }
}

bool ShadowManager::PlaceShadowCameras(std::span<const ShadowCasterRoot> roots)
{
    bool created = false;
    // The call stands left of `||` so that it runs for every light; the other way round, the first
    // new camera would stop the remaining lights from being updated.
    for (Z6ShadowLight& entry : shadowLights)
        if (LightInstance* light = entry.light.get())
            created = UpdateCameras(*light, int(entry.casters.size())) || created;
    // A new camera agent may have taken a light or a caster with it: draw
    // nothing this frame; the next one rebuilds from the lists.
    if (created) {
        // Both lists are gathered afresh and compared by address only, so a caster that is already
        // gone is never dereferenced.
        CollectCasters(mScratchCasters);
        CollectLights(mScratchLights);
        if (mScratchCasters != casters || mScratchLights != lightList)
            return false;
    }
    for (Z6ShadowLight& entry : shadowLights) {
        LightInstance* light = entry.light.get();
        if (!light)
            return false;
        // A point-shadow light aims each camera from its own position at the caster; the other
        // lights use one direction, their rotated +z axis.
        const bool point = light->mLightType.mLightType == LightType::ePointShadows;
        const Transform& lightPlace = light->GetWorldTransform();
        // Camera i belongs to caster i of the entry; casters past the light's camera limit get
        // none.
        for (size_t i = 0; i < entry.casters.size() && i < size_t(LightInstance::kMaxShadowCameras); ++i) {
            Camera* camera = light->GetShadowCamera(uint32_t(i));
            if (!camera)
                return false;
            RenderObjectInterface& caster = *entry.casters[i];
            const float alpha = caster.GetShadowCaster()->GetAlphaStreamValue();
            const Sphere sphere = GetCasterBoundingSphere(caster, FindRoot(roots, caster));
            Vector3 direction;
            if (point) {
                direction = sphere.mCenter - lightPlace.mTrans;
                const float length = direction.Length();
                // A caster centred on the light gives a length near 0; its direction is left as it
                // is, since dividing would blow it up.
                if (!(length < kMinDirectionLength))
                    direction = direction * (1.0f / length);
            } else {
                direction = lightPlace.mRot.Rotate(Vector3(0.0f, 0.0f, 1.0f));
            }
            camera->FitOrthoToSphere(sphere, direction);
            if (point)
                if (Ptr<Agent> agent = camera->GetAgent())
                    if (Node* node = agent->GetNode())
                        node->LookAt(sphere.mCenter);
            // An alpha of -1 means the caster has none and gets the full factor 1; an alpha of 0.4
            // is passed on as 0.4.
            camera->SetShadowFactor(alpha == -1.0f ? 1.0f : alpha);
        }
    }
    return true;
}

bool ShadowManager::AllocateShadowTargets()
{
    if (shadowLights.empty())
        return false;
    // Only the shortfall is acquired, so a pool that is still full costs nothing. If an acquire
    // fails, the targets already taken stay in the pool and go back with ReleaseShadowTargets.
    while (targetPool.size() < size_t(kMaxShadowMaps)) {
        Z6RenderTarget* target =
            RenderTargetPool::Acquire(shadowMapSize, shadowMapSize, Z6RenderTarget::eKindDepthPoint);
        if (!target)
            return false;
        targetPool.push_back(target);
    }
    // `k` runs on across the lights, so earlier lights are served first. With a pool of 4 and
    // lights of 3 and 2 casters, the first gets 3 targets and the second 1, leaving its last
    // caster without one.
    size_t k = 0;
    for (Z6ShadowLight& entry : shadowLights) {
        entry.targets.clear();
        for (size_t i = 0; i < entry.casters.size() && k < targetPool.size(); ++i)
            entry.targets.push_back(targetPool[k++]);
    }
    return true;
}

bool ShadowManager::GetShadowLights(std::vector<LightInstance*>& out) const
{
    out.clear();
    for (const Z6ShadowLight& entry : shadowLights)
        if (LightInstance* light = entry.light.get())
            out.push_back(light);
    return !out.empty();
}

bool ShadowManager::GetLightTargets(const LightInstance* light, std::vector<Z6RenderTarget*>& out) const
{
    for (const Z6ShadowLight& entry : shadowLights) {
        // The null test keeps a null argument from matching an entry whose light has died, as that
        // entry reads as null too.
        if (!light || entry.light.get() != light)
            continue;
        // Finding the light is enough for true, even when its target list is empty; when it isn't
        // found, `out` keeps its old content.
        out.assign(entry.targets.begin(), entry.targets.end());
        return true;
    }
    return false;
}

bool ShadowManager::GetShadowTargets(std::vector<Z6RenderTarget*>& out) const
{
    // With no entries this returns before the clear, so `out` is left untouched, unlike in
    // GetShadowLights.
    if (shadowLights.empty())
        return false;
    out.clear();
    for (const Z6ShadowLight& entry : shadowLights)
        for (Z6RenderTarget* target : entry.targets)
            if (target)
                out.push_back(target);
    return !out.empty();
}

void ShadowManager::ReleaseShadowTargets()
{
    for (Z6RenderTarget* target : targetPool)
        RenderTargetPool::ReleaseTarget(target);
    // Emptying the pool makes the next AllocateShadowTargets acquire a full set again.
    targetPool.clear();
    // The maps were only lent for the frame: an entry must not hand out a
    // target the pool may give another pass next frame.
    for (Z6ShadowLight& entry : shadowLights)
        entry.targets.clear();
    if (depthBuffer)
        RenderTargetPool::ReleaseDepthBuffer(depthBuffer);
    depthBuffer = nullptr;
}

const ShadowCasterRoot* ShadowManager::FindRoot(std::span<const ShadowCasterRoot> roots,
                                                const RenderObjectInterface& caster)
{
    // The result points into the caller's span and is valid only as long as that storage is.
    for (const ShadowCasterRoot& root : roots)
        if (root.mpCaster == &caster)
            return &root;
    return nullptr;
}

Sphere ShadowManager::GetCasterBoundingSphere(RenderObjectInterface& object, const ShadowCasterRoot* root)
{
    ShadowCaster* caster = object.GetShadowCaster();
    const Sphere local = caster ? caster->GetLocalBoundingSphere() : Sphere();
    Vector3 axis;
    object.GetAxisScale(axis);
    // The largest axis is taken so that the sphere still covers an object stretched unevenly. For
    // scale 2, equal axes of 1 and a local radius of 1.5, the radius becomes 2 * 1.3 * 1.5 = 3.9.
    float scale = object.GetScale() * std::max({axis.x, axis.y, axis.z});
    if (scale != 1.0f)
        scale *= kScaledSphereMargin;
    Vector3 centre = local.mCenter;
    if (Agent* agent = object.mpAgent.get()) {
        if (root && root->mpNode) {
            // The sphere was measured in the rest pose: follow the root's
            // displacement from it.
            const Transform& rest = root->mRest;
            // Subtracting the rest position and rotating by the conjugate, the inverse of a unit
            // rotation, brings the centre into the root's own space. With an unrotated rest at (0,
            // 1, 0), centre (0, 1.2, 0) becomes (0, 0.2, 0), and an unrotated node at (5, 2, 0)
            // puts it at (5, 2.2, 0).
            centre =
                root->mpNode->GetWorldTransform().TransformPoint(rest.mRot.Conjugate().Rotate(centre - rest.mTrans));
        } else {
            centre = agent->GetWorldTransform().TransformPoint(centre);
        }
    }
    // Without an agent the centre is still the local one, as there is no placement to apply.
    return Sphere(centre, local.mRadius * scale);
}
