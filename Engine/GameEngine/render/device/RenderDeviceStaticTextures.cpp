#include <algorithm>

#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"

std::unique_ptr<Z6Texture> RenderDevice::MakeDiffuseEnvMap(uint32_t size, int intensity)
{
    auto texture = std::make_unique<Z6Texture>();
    // One level: the disc is drawn into level 0 only, and a chain below it
    // would sample texels nobody wrote.
    texture->Create(size, size, true, false);
    void* data = nullptr;
    int32_t pitch = 0;
    if (!texture->LockRect(0, &data, &pitch))
        return texture;
    const int a = std::clamp(intensity, 0, 127);
    const float lo = float(127 - a);
    const float hi = float(127 + a);
    // A one-texel disc has no radius: its texel is the outside grey.
    const float span = size > 1 ? float(size - 1) : 0.0f;
    for (uint32_t j = 0; j < size; ++j) {
        uint8_t* texel = static_cast<uint8_t*>(data) + size_t(j) * pitch;
        const float y = span > 0.0f ? float(2 * j) / span - 1.0f : 1.0f;
        for (uint32_t i = 0; i < size; ++i, texel += 4) {
            const float x = span > 0.0f ? float(2 * i) / span - 1.0f : 1.0f;
            const float r2 = x * x + y * y;
            float grey = lo;
            if (r2 < 1.0f)
                grey = lo + (hi - lo) * std::clamp((1.0f - r2) * 255.0f, 0.0f, 255.0f) / 255.0f;
            const auto value = uint8_t(int(grey));
            texel[0] = value;
            texel[1] = value;
            texel[2] = value;
            texel[3] = 0;
        }
    }
    texture->UnlockRect(0);
    return texture;
}
