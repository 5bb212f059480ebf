// A synthetic frame of 1000 draws through the device interface at 320 x 180:
// per draw a world matrix (4 vertex registers) and a colour (1 pixel
// register), every 10th draw another texture and a blend switch, every 100th
// draw another shader pair. On the OpenGL device (llvmpipe when no GPU) and,
// as the reference, on the recording device with its trace off, which does
// the same bookkeeping without drawing. Counters per frame: draws, state
// changes and the bytes of uniform data sent to GL.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 180;
// Fills a grid of 40 columns by 25 rows, one quad to a cell; the divisors in DrawFrame depend on
// this count.
constexpr int kDraws = 1000;

// With the vector on the left, each output component is the dot product of the position and one
// register: x comes from c[0], y from c[1]. The block declares 512 registers, though a draw sets
// only the first four.
const char* kVS = R"(#version 330 core
#pragma velmora_shader vs_3_0
layout(std140) uniform VertexConstants { vec4 c[512]; };
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
void main()
{
    gl_Position = vec4(aPosition, 1.0) * mat4(c[0], c[1], c[2], c[3]);
    vTexCoord = aTexCoord;
}
)";

// Both take the same inputs and differ only in how they apply c[0], so switching between them
// changes the program and little else.
const char* kPS[2] = {R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
in vec2 vTexCoord;
uniform sampler2D s0;
void main() { oC0 = texture(s0, vTexCoord) * c[0]; }
)",
                      R"(#version 330 core
#pragma velmora_shader ps_3_0
layout(std140) uniform PixelConstants { vec4 c[512]; };
in vec2 vTexCoord;
uniform sampler2D s0;
void main() { oC0 = texture(s0, vTexCoord) + c[0] * 0.5; }
)"};

// What one frame draws with, made once on the device.
struct Scene {
    GfxRef<GfxVertexBuffer> mVertices;
    GfxRef<GfxIndexBuffer> mIndices;
    GfxRef<GfxVertexDeclaration> mDeclaration;
    GfxRef<GfxTexture> mTextures[4];
    GfxRef<GfxShader> mVertexShader;
    GfxRef<GfxShader> mPixelShaders[2];

    explicit Scene(GfxDevice& device)
    {
        // Four vertices of five floats: position x, y, z, then texture coordinates. That makes 20
        // bytes each, the stride DrawFrame passes.
        const float quad[] = {0, 0, 0.5f, 0, 0, 1, 0, 0.5f, 1, 0, 0, 1, 0.5f, 0, 1, 1, 1, 0.5f, 1, 1};
        device.CreateVertexBuffer(sizeof(quad), eUsageWriteOnly, ePoolManaged, mVertices.ReleaseAndGetAddressOf());
        void* bytes = nullptr;
        mVertices->Lock(0, 0, &bytes, 0);
        std::memcpy(bytes, quad, sizeof(quad));
        mVertices->Unlock();
        // Two triangles sharing the edge between vertices 1 and 2, both wound the same way.
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        device.CreateIndexBuffer(sizeof(indices), eUsageWriteOnly, eFormatIndex16, ePoolManaged,
                                 mIndices.ReleaseAndGetAddressOf());
        mIndices->Lock(0, 0, &bytes, 0);
        std::memcpy(bytes, indices, sizeof(indices));
        mIndices->Unlock();
        // The texture coordinates start at byte 12, after three 4-byte floats. These offsets must
        // follow any change to the vertex layout above.
        const GfxVertexElement elements[] = {{0, 0, eDeclFloat3, 0, eDeclUsagePosition, 0},
                                             {0, 12, eDeclFloat2, 0, eDeclUsageTexCoord, 0},
                                             kGfxVertexElementEnd};
        device.CreateVertexDeclaration(elements, mDeclaration.ReleaseAndGetAddressOf());
        // No pixels are written: the textures serve as four distinct objects to switch between.
        for (auto& texture : mTextures)
            device.CreateTexture(64, 64, 0, 0, eFormatA8R8G8B8, ePoolManaged, texture.ReleaseAndGetAddressOf());
        // One vertex shader serves both pixel shaders, so the two pairs differ only in their pixel
        // half.
        device.CreateVertexShader({eShaderGlsl, kVS, uint32_t(std::strlen(kVS))},
                                  mVertexShader.ReleaseAndGetAddressOf());
        for (int i = 0; i < 2; ++i)
            device.CreatePixelShader({eShaderGlsl, kPS[i], uint32_t(std::strlen(kPS[i]))},
                                     mPixelShaders[i].ReleaseAndGetAddressOf());
    }

    void DrawFrame(GfxDevice& device)
    {
        device.Clear(0, nullptr, eClearTarget | eClearZBuffer, 0xFF000000, 1.0f, 0);
        device.BeginScene();
        // The geometry and vertex shader are bound once per frame; the loop changes only the pixel
        // shader, texture, blending and constants.
        device.SetVertexDeclaration(mDeclaration.Get());
        device.SetStreamSource(0, mVertices.Get(), 0, 20);
        device.SetIndices(mIndices.Get());
        device.SetVertexShader(mVertexShader.Get());
        for (int i = 0; i < kDraws; ++i) {
            // Draws 0 to 99 use the first shader, 100 to 199 the second, and so on. A frame ends
            // on the second, so the next one's first set is a real change too.
            if (i % 100 == 0)
                device.SetPixelShader(mPixelShaders[(i / 100) % 2].Get());
            // Draw 130 is step 13: texture 1, blending on. Blending is on exactly for the
            // odd-numbered textures.
            if (i % 10 == 0) {
                device.SetTexture(0, mTextures[(i / 10) % 4].Get());
                device.SetRenderState(eRenderAlphaBlendEnable, (i / 10) % 2);
            }
            // A small quad somewhere on screen (a transposed row-vector matrix, as c0..c3 are read).
            float x = float(i % 40) / 20.0f - 1.0f, y = float(i / 40) / 12.5f - 1.0f;
            // Cells are 0.05 by 0.08, the same as the quad's scale, so the quads tile the screen
            // without overlap. Draw 0 starts at (-1, -1); draw 999, in column 39 and row 24,
            // starts at (0.95, 0.92) and ends at (1, 1).
            const float world[16] = {0.05f, 0, 0, x, 0, 0.08f, 0, y, 0, 0, 1, 0, 0, 0, 0, 1};
            device.SetVertexShaderConstantF(0, world, 4);
            // Red steps through sevenths, so each draw's colour differs from the last and its
            // constants are never a repeat.
            const float colour[4] = {float(i % 7) / 7.0f, 0.5f, 1.0f, 1.0f};
            device.SetPixelShaderConstantF(0, colour, 1);
            device.DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 0, 2);
        }
        device.EndScene();
        device.Present(nullptr);
    }
};

void BM_GLDeviceFrame(benchmark::State& state)
{
    std::string error;
    GfxRef<GLDevice> device = GLDevice::CreateHeadless(kWidth, kHeight, &error);
    // A machine without a usable OpenGL context skips this benchmark with the reason, and the
    // recording one can still run.
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Declared after the device, so its buffers, textures and shaders are released first.
    Scene scene(*device);
    scene.DrawFrame(*device); // links the programs
    // Leaves the first frame's one-time work out of the counters.
    device->ResetStats();
    uint64_t frames = 0;
    for (auto _ : state) {
        scene.DrawFrame(*device);
        ++frames;
    }
    const GLDeviceStats& stats = device->GetStats();
    state.counters["draws"] = double(stats.mDraws) / double(frames);
    state.counters["states"] = double(stats.mStateChanges) / double(frames);
    state.counters["uniformBytes"] = double(stats.mUniformBytes) / double(frames);
    // A total, not a per-frame figure: anything above 0 means programs were still being linked
    // during the measured frames.
    state.counters["links"] = double(stats.mProgramLinks);
    // Timings depend heavily on whether a GPU or a software renderer did the drawing, so the
    // result names it.
    state.SetLabel(device->GetRendererName());
}
BENCHMARK(BM_GLDeviceFrame)->Unit(benchmark::kMillisecond);

void BM_RecordingDeviceFrame(benchmark::State& state)
{
    GfxRef<RecordingDevice> device = RecordingDevice::Create(kWidth, kHeight);
    // Turned off before the scene is made, so neither the setup nor the frames are traced.
    device->GetTrace().SetEnabled(false);
    Scene scene(*device);
    for (auto _ : state)
        scene.DrawFrame(*device);
}
BENCHMARK(BM_RecordingDeviceFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // These strings repeat the names registered above, so renaming a benchmark means changing them
    // here as well.
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv, {{"BM_GLDeviceFrame", "BM_RecordingDeviceFrame", "OpenGL frame / recording frame (1000 draws)"}});
}
