#pragma once

#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/Rect.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "meta/GetMetaClassDescription.h"

// Descriptions of the math value types, which live below the reflection
// system. Include this header wherever their descriptions are asked for.

VELMORA_META_DESCRIBED_ELSEWHERE(Vector2, "Vector2");
VELMORA_META_DESCRIBED_ELSEWHERE(Vector3, "Vector3");
VELMORA_META_DESCRIBED_ELSEWHERE(Quaternion, "Quaternion");
VELMORA_META_DESCRIBED_ELSEWHERE(Polar, "Polar");
VELMORA_META_DESCRIBED_ELSEWHERE(Color, "Color");
VELMORA_META_DESCRIBED_ELSEWHERE(Transform, "Transform");
VELMORA_META_DESCRIBED_ELSEWHERE(Rect, "Rect");
VELMORA_META_DESCRIBED_ELSEWHERE(TRect<float>, "TRect<float>");
VELMORA_META_DESCRIBED_ELSEWHERE(BoundingBox, "BoundingBox");
VELMORA_META_DESCRIBED_ELSEWHERE(Sphere, "Sphere");
