#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/Sphere.h"
#include "core/object/WeakPointer.h"
#include "render/shadows/ShadowCasterRoot.h"
#include "scene/lights/LightInstance.h"

class RenderObjectInterface;
class Scene;
class Z6RenderTarget;
class Z6ZBuffer;

// A shadow-casting light with the casters it lights, in the order of the
// manager's caster list, and for this frame the map of each (entry i is
// caster i's; casters past the pool have none).
struct Z6ShadowLight {
    // Weak: a light may go with its agent between frames.
    WeakPointer<LightInstance> light;
    std::vector<RenderObjectInterface*> casters;
    // The root bones the frame driver gathers for the frame's Update, kept
    // between frames so that a frame allocates nothing.
    std::vector<ShadowCasterRoot> casterRoots;
    std::vector<Z6RenderTarget*> targets;
};

// The shadows of one scene (made with the scene, deleted with it): every
// turned-on shadow-casting light gets, for each shadow caster lit by one of
// its groups, a shadow camera framing that caster and a 512 x 512 map holding
// it alone. The lights and their casters are rebuilt only when the scene's
// lists of casters or shadow lights change; the maps and the depth buffer they
// share are borrowed from the render-target pool for one frame.
//
// The entries keep the scene's light-list order (where a pointer order would
// make frames differ between runs). Main thread only.
class ShadowManager {
public:
    static constexpr int kShadowMapSize = 512;
    static constexpr int kMaxShadowMaps = 8;

    explicit ShadowManager(Scene* scene);
    // Gives back what the frame borrowed.
    virtual ~ShadowManager();
    ShadowManager(const ShadowManager&) = delete;
    ShadowManager& operator=(const ShadowManager&) = delete;

    // The frame's shadow step (the frame driver runs it for the first
    // visible scene, with the root bones of the scene's casters that have
    // one, then draws the maps ForEachMap names): the light set, the
    // cameras, the maps and their depth buffer. True when the maps are ready
    // to draw; false leaves the frame without shadows (stored entries stay).
    // Virtual for the tests that count a frame's updates.
    virtual bool Update(std::span<const ShadowCasterRoot> roots);
    // Every map Update made ready, in entry and caster order:
    // f(caster, shadow camera, map).
    template <class F>
    void ForEachMap(F&& f) const
    {
        for (const Z6ShadowLight& entry : shadowLights) {
            LightInstance* light = entry.light.get();
            for (size_t i = 0; light && i < entry.targets.size(); ++i)
                if (Camera* camera = light->GetShadowCamera(uint32_t(i)))
                    f(*entry.casters[i], *camera, *entry.targets[i]);
        }
    }
    // Each empties the list first, except when it answers false without
    // looking. Lights in entry order; true when any.
    bool GetShadowLights(std::vector<LightInstance*>& out) const;
    // False when there are no entries or none for the light; else its maps,
    // in caster order (true even when it has none).
    bool GetLightTargets(const LightInstance* light, std::vector<Z6RenderTarget*>& out) const;
    // False when there are no entries; else every map of every light; true when any.
    bool GetShadowTargets(std::vector<Z6RenderTarget*>& out) const;
    // The end of the frame: the maps and the depth buffer go back to the pool.
    void ReleaseShadowTargets();

    // The caster's bounding sphere in the world, its radius scaled by the
    // object's largest scale (with a margin of 1.3 when that is not 1), its
    // centre following the root bone when the caster has one (null: none).
    static Sphere GetCasterBoundingSphere(RenderObjectInterface& caster, const ShadowCasterRoot* root);
    // The caster's entry among the roots; null when it has none.
    static const ShadowCasterRoot* FindRoot(std::span<const ShadowCasterRoot> roots,
                                            const RenderObjectInterface& caster);

    // ---- the steps of Update ----
    bool UpdateShadowLightSet();
    void RebuildShadowLights();
    bool PlaceShadowCameras(std::span<const ShadowCasterRoot> roots);
    bool AllocateShadowTargets();

    std::vector<Z6ShadowLight> shadowLights;
    std::vector<RenderObjectInterface*> casters;
    // The root bones the frame driver gathers for the frame's Update, kept
    // between frames so that a frame allocates nothing.
    std::vector<ShadowCasterRoot> casterRoots;
    std::vector<LightInstance*> lightList;
    std::vector<Z6RenderTarget*> targetPool;
    Z6ZBuffer* depthBuffer = nullptr;
    int32_t shadowMapSize = kShadowMapSize;
    Scene* scene = nullptr;

private:
    // The scene's casters and turned-on shadow lights now, in its list orders.
    void CollectCasters(std::vector<RenderObjectInterface*>& out) const;
    void CollectLights(std::vector<LightInstance*>& out) const;

    std::vector<RenderObjectInterface*> mScratchCasters;
    std::vector<LightInstance*> mScratchLights;
};
