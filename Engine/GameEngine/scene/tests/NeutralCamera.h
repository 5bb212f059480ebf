#pragma once

#include "scene/cameras/NeutralCamera.h"

namespace scene_test {

// Test cameras derive from it and answer what their test watches.
using ::NeutralCamera;

} // namespace scene_test
