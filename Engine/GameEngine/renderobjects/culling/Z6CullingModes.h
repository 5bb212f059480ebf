#pragma once

#include "renderobjects/culling/Z6CullingModeInterface.h"

// Tests against the list's camera; no camera sees everything.
class Z6CullingModeDefault : public Z6CullingModeInterface {
public:
    bool IsPartVisible(RenderObjectInterface& object, const RenderObjectPart& part, Camera* camera) override;
    bool IsObjectVisible(RenderObjectInterface& object, Camera* camera) override;
};

// Accepts everything (the shadow-map lists).
class Z6CullingModeNone : public Z6CullingModeInterface {
public:
    bool IsPartVisible(RenderObjectInterface&, const RenderObjectPart&, Camera*) override { return true; }
    bool IsObjectVisible(RenderObjectInterface&, Camera*) override { return true; }
};

// Tests against the shadow cameras of the scene's shadow-casting lights; the
// camera argument is not used.
class Z6CullingModeShadows : public Z6CullingModeInterface {
public:
    // Every shadow camera of every light is tested, and its valid flag set to
    // the result.
    bool IsPartVisible(RenderObjectInterface& object, const RenderObjectPart& part, Camera* camera) override;
    bool IsObjectVisible(RenderObjectInterface& object, Camera* camera) override;
};
