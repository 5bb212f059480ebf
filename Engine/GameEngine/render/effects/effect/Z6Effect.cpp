#include "render/effects/effect/Z6Effect.h"

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "render/device/RenderDevice.h"

bool Z6Effect::SetColor(int id, const Color& colour, bool alreadyLinear)
{
    Color value = colour;
    if (RenderDevice::State().mGammaCorrect && !alreadyLinear)
        value.GammaToLinear();
    const float xyzw[4] = {value.r, value.g, value.b, value.a};
    return SetVector(id, xyzw);
}

bool Z6Effect::SetVector3(int id, const Vector3& vector, float w)
{
    const float xyzw[4] = {vector.x, vector.y, vector.z, w};
    return SetVector(id, xyzw);
}
