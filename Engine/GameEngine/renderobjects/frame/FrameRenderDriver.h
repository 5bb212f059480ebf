#pragma once

#include <cstdint>

class Camera;
class Scene;
class SceneViewportObject;

// Draws every visible scene of one frame, between the device's scene
// bracket and the window overlay: chooses the frame's after effects and
// render layers, lets each scene build its lists for its active camera,
// draws scenes with after effects in ten passes into the render-target
// slots and then the after-effect chain into the back buffer, draws the
// other scenes in one pass, and gives back the frame's targets and queues.
// Main thread only.
class FrameRenderDriver {
public:
    static constexpr int kPassCount = 10;

    // Always true.
    static bool RenderScenesForFrame();
    // Files a visible scene's objects that are not hidden into its render
    // list for the camera (none without one) and sorts the layers, then
    // builds its visible viewports' lists; the scene's dirty bits cleared.
    // A hidden scene is left as it is.
    static void BuildSceneLists(Scene& scene, Camera* camera, int cullingMode, uint32_t& layerMask);
    // One pass of a scene with after effects, for the scene's view (null
    // viewport) or one of its viewport objects.
    static bool RenderScenePass(int passIndex, Scene& scene, SceneViewportObject* viewport, bool afterEffectsQueued,
                                bool shadowsUpdated, bool isLast);
    // The one pass of a scene without after effects, into the back buffer.
    static bool RenderSimpleScene(Scene& scene, SceneViewportObject* viewport, bool clearColour, bool clearDepth);
};
