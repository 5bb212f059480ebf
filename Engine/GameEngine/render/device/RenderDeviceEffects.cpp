// RenderDevice: what the device does with effects.
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/effect/Z6Effect.h"

void RenderDevice::PreloadShader(Z6EffectBinary* binary, uint32_t variance)
{
    if (!binary)
        return;
    if (Z6Effect* effect = binary->GetEffect(variance))
        effect->Preload();
}
