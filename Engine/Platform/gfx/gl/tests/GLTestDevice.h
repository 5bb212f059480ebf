#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxQuery.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/image/Image.h"
#include "support/GLImageTest.h"

namespace gl_test {

// A vertex of the fixed-function format Position | Diffuse | Tex1.
struct Vertex {
    float mX, mY, mZ;
    uint32_t mColor;
    float mU, mV;
};
constexpr uint32_t kVertexFormat = eVertexFormatPosition | eVertexFormatDiffuse | eVertexFormatTex1;

// A quad in clip space over the whole viewport of `width` x `height` pixels,
// shifted by half a pixel up and left as the renderer draws its full-screen
// passes, as a strip.
inline std::vector<Vertex> FullScreenQuad(uint32_t width, uint32_t height, float z = 0.5f, uint32_t color = 0xFFFFFFFF)
{
    float dx = 1.0f / float(width), dy = 1.0f / float(height);
    return {{-1 - dx, 1 + dy, z, color, 0, 0},
            {1 - dx, 1 + dy, z, color, 1, 0},
            {-1 - dx, -1 + dy, z, color, 0, 1},
            {1 - dx, -1 + dy, z, color, 1, 1}};
}

inline const char* kPositionColorVS = R"(#version 330 core
#pragma velmora_shader vs_3_0
layout(std140) uniform VertexConstants { vec4 c[512]; };
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_COLOR0) in vec4 aColor;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    gl_Position = vec4(aPosition, 1.0);
    vColor = aColor;
    vTexCoord = aTexCoord;
    velmora_FogFactor = 1.0 - c[0].x;
}
)";

inline const char* kColorPS = R"(#version 330 core
#pragma velmora_shader ps_3_0
in vec4 vColor;
void main() { oC0 = vColor; }
)";

inline const char* kSamplePS = R"(#version 330 core
#pragma velmora_shader ps_3_0
in vec2 vTexCoord;
uniform sampler2D s0;
void main() { oC0 = texture(s0, vTexCoord); }
)";

inline const char* kConstantPS = R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
void main() { oC0 = c[2]; }
)";

inline GfxShaderCode Glsl(const char* text)
{
    return {eShaderGlsl, text, uint32_t(std::strlen(text))};
}

// A headless device of kWidth x kHeight per test; no GL error may be left
// when the test ends.
class GLDeviceTest : public velmora_test::GLImageTest {
protected:
    static constexpr uint32_t kWidth = 16;
    static constexpr uint32_t kHeight = 16;

    GLDeviceTest() : GLImageTest(kWidth, kHeight) {}

    GfxRef<GfxSurface> BackBuffer()
    {
        GfxRef<GfxSurface> surface;
        mDevice->GetBackBuffer(surface.ReleaseAndGetAddressOf());
        return surface;
    }
    // The back buffer (or `surface`) as it is now.
    Image Read(GfxSurface* surface = nullptr) { return ReadBack(surface); }
    static uint32_t Pixel(const Image& image, uint32_t x, uint32_t y)
    {
        return velmora_test::PixelAt(image.GetLevel(0), x, y);
    }
    GfxRef<GfxShader> Shader(GfxShaderKind kind, const char* text)
    {
        GfxRef<GfxShader> shader;
        GfxResult result = kind == eShaderVertex
                               ? mDevice->CreateVertexShader(Glsl(text), shader.ReleaseAndGetAddressOf())
                               : mDevice->CreatePixelShader(Glsl(text), shader.ReleaseAndGetAddressOf());
        EXPECT_EQ(result, eResultOk);
        return shader;
    }
    // Writes every texel of `level` of an A8R8G8B8 texture from `texel(x, y)`.
    static void Fill(GfxTexture* texture, uint32_t level, const std::function<uint32_t(uint32_t, uint32_t)>& texel)
    {
        GfxSurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(level, desc), eResultOk);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), eResultOk);
        for (uint32_t y = 0; y < desc.mHeight; ++y)
            for (uint32_t x = 0; x < desc.mWidth; ++x) {
                uint32_t value = texel(x, y);
                std::memcpy(static_cast<uint8_t*>(locked.mpBits) + y * locked.mPitch + x * 4, &value, 4);
            }
        ASSERT_EQ(texture->UnlockRect(level), eResultOk);
    }
    // Draws user-memory vertices of kVertexFormat inside a scene.
    void Draw(GfxPrimitiveType type, const std::vector<Vertex>& vertices)
    {
        ASSERT_EQ(mDevice->SetFVF(kVertexFormat), eResultOk);
        ASSERT_EQ(mDevice->BeginScene(), eResultOk);
        uint32_t primitives =
            type == ePrimitiveTriangleStrip ? uint32_t(vertices.size()) - 2 : uint32_t(vertices.size()) / 3;
        EXPECT_EQ(mDevice->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(Vertex)), eResultOk);
        ASSERT_EQ(mDevice->EndScene(), eResultOk);
    }
    void DrawQuad(float z = 0.5f, uint32_t color = 0xFFFFFFFF)
    {
        Draw(ePrimitiveTriangleStrip, FullScreenQuad(kWidth, kHeight, z, color));
    }
    // Every pixel of `image` inside [x0, x1) x [y0, y1) is `inside`, every other one `outside`.
    static ::testing::AssertionResult Filled(const Image& image, int x0, int y0, int x1, int y1, uint32_t inside,
                                             uint32_t outside)
    {
        for (uint32_t y = 0; y < image.GetHeight(); ++y)
            for (uint32_t x = 0; x < image.GetWidth(); ++x) {
                bool in = int(x) >= x0 && int(x) < x1 && int(y) >= y0 && int(y) < y1;
                uint32_t value = Pixel(image, x, y);
                if (value != (in ? inside : outside))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << value;
            }
        return ::testing::AssertionSuccess();
    }
};

} // namespace gl_test
