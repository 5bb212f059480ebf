#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"

class Agent;
class Node;

// What the look-at and the eyes share: finding what they look at and the
// direction to it in the frame the turned node has without its own rotation.
namespace look_at_target {

// The name that stands for the camera.
inline constexpr const char* kCameraName = "cam";

// The agent of the active camera of the first visible scene; null when there
// is none.
Agent* FindCameraAgent();
// The target's node named `node` (an extra node of its skeleton, else a bone;
// its root node when `node` is null or names none), plus `offset` turned with
// that node. False when the agent has no node.
bool TargetPoint(Agent& target, const Symbol* node, const Vector3& offset, Vector3& point);
// `point` in the frame `node` has with `baseRotation` in place of its own
// local rotation, which is put back afterwards.
Vector3 DirectionInRestFrame(Node& node, const Quaternion& baseRotation, const Vector3& point);

} // namespace look_at_target
