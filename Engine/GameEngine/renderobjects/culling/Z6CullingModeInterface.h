#pragma once

class Camera;
class RenderObjectInterface;
struct RenderObjectPart;

// Decides whether a render object, or one part of it, is visible for the
// list being built. The modes hold no state; one shared object of each.
class Z6CullingModeInterface {
public:
    enum Kind : int { eDefault = 0, eNone = 1, eShadows = 2 };

    virtual ~Z6CullingModeInterface() = default;

    virtual bool IsPartVisible(RenderObjectInterface& object, const RenderObjectPart& part, Camera* camera) = 0;
    virtual bool IsObjectVisible(RenderObjectInterface& object, Camera* camera) = 0;

    // The shared mode of the kind; null for any other value.
    static Z6CullingModeInterface* GetCullingMode(int kind);
};
