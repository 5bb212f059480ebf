#pragma once

#include "core/math/Matrix4.h"
#include "scene/cameras/Camera.h"

// The cameras of the draws laid out by a projection alone (the screen-space
// passes, the splash and overlay quads, the text objects): one shared
// camera per projection matrix (bit for bit), with an identity view and no
// agent, made on first request and kept until Clear (the engine's shutdown).
// As the effects read a camera, it answers as an agentless camera of the
// game would: its fields of view follow the game window's aspect from a
// field of view of -1 degree, its far clip is -1. Main thread only.
class ProjectionCameras {
public:
    static Camera* ForProjection(const Matrix4& projection);
    static void Clear();
    static int GetCount();
};
