#pragma once

#include "core/seams/Seam.h"

class Scene;
class ShadowManager;

// The renderer (subsystem 8): what scenes and their lights need of it. The
// stand-in makes no shadow manager and reads no sRGB texture.
class SceneRenderSeam : public Seam<SceneRenderSeam> {
public:
    // The scene's `ShadowManager`, made with the scene and deleted with it;
    // null: the scene has none.
    virtual ShadowManager* ShadowManagerCreate(Scene* /*scene*/) { return nullptr; }
    virtual void ShadowManagerDelete(ShadowManager* /*manager*/) {}
    // Whether the device reads sRGB textures, so that light colours are
    // converted from gamma to linear.
    virtual bool SupportsSRGBTextureReads() { return false; }
};
