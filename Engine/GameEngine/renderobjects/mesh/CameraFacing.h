#pragma once

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

class Camera;
class Z6EffectMatricesInterface;

// How a camera-facing piece turns toward the camera.
enum CameraFacingType : int32_t {
    eCameraFacingFull = 0,    // faces the camera whatever its own rotation
    eCameraFacingUpright = 1, // turns about the vertical only, so it stays upright
};

// The world matrix of one drawn piece: the node's world transform, the piece's
// local transform (identity when it has none), the object's per-axis and
// uniform scales and, with facing on, the camera's orientation in place of the
// piece's own rotation. With facing on and an unknown facing type the block
// keeps the matrix it had.

// Fills the block's camera, world matrix, environment axes (the world X and Y
// axes in the node's frame) and the 2D-shadow depth range of the camera's scene.
void ComputeCameraFacingMatrix(Z6EffectMatricesInterface& block, const Transform& node, Camera* camera,
                               const Vector3& axisScale, float scale, const Transform& local, bool facing,
                               int32_t facingType);

// Fills the block's previous-frame fields for motion blur: the camera, the
// world matrix (returned) and the view-projection given.
const Matrix4& ComputeCameraFacingTransform(Z6EffectMatricesInterface& block, const Transform& node, Camera* camera,
                                            const Vector3& axisScale, float scale, const Transform& local, bool facing,
                                            int32_t facingType, const Matrix4& viewProjection);
