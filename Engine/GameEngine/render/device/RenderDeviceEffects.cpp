// RenderDevice: what the device does with effects.
#include "render/device/RenderDevice.h"
#include "render/effects/Z6Effect.h"
#include "render/effects/Z6EffectBinary.h"

void RenderDevice::PreloadShader(Z6EffectBinary* binary, uint32_t variance)
{
    if (!binary)
        return;
    if (Z6Effect* effect = binary->GetEffect(variance))
        effect->Preload();
}
