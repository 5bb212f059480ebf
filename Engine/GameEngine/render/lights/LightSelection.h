#pragma once

#include "core/math/Transform.h"
#include "core/math/Vector3.h"

class LightGroup;
class LightGroupInstance;
class LightInstance;
class Scene;

// One light taken into a ranking.
struct LightCandidate {
    LightInstance* mpLight = nullptr;
    float mScore = 0.0f;
    bool mbKey = false;
};

// What the selection hands back: three ranked lists and the nearest local
// ambient light. The caller supplies the three arrays, each with room for the
// group's light count plus one; the selection fills them from index 0.
struct LightSelection {
    LightCandidate* mpPoint = nullptr;
    int mPointCount = 0;
    LightCandidate* mpDirectional = nullptr;
    int mDirectionalCount = 0;
    LightCandidate* mpSimple = nullptr;
    int mSimpleCount = 0;
    LightInstance* mpAmbient = nullptr;
};

// Ranks the group's lights for an object whose bounding sphere has the
// given world centre and radius, seen from `eye`. Key lights come first in
// each list, then higher scores; the light that was strongest last time
// (`previousStrongest`) gets ten times its score, so that two close lights
// do not swap from frame to frame. With the legacy light limits on, at most
// three point lights, one directional light and no simple light are kept.
void SelectLightsForObject(const LightGroup& group, const Vector3& centre, float radius, const Vector3& eye,
                           const LightInstance* previousStrongest, LightSelection& out);

// Chooses the lights of one of a render object's light-group instances:
// `objectWorld` is the object's node world transform, `eye` the world
// position of the drawn camera, `widen` set for deformable meshes (their
// sphere grows by a tenth). An unbound instance first looks its group up in
// `scene` without creating it. Scratch memory only; the sets take pooled
// nodes.
void UpdateInstanceLights(LightGroupInstance& instance, Scene* scene, const Transform& objectWorld, const Vector3& eye,
                          bool widen);
