/*
 * Runs one table of invalid calls against a recording device and a headless GL device, and expects
 * eResultInvalidCall from both with viewport and scissor unmoved. The fixture builds a Subjects
 * with valid resources of the device under test and others from a second device, and each table
 * entry takes what it needs from there. Entries may leave a scene open or bindings changed, so the
 * refusal test restores a known state before each one. A second test takes values just inside the
 * same limits and expects them to succeed.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/recording/RecordingDevice.h"

namespace gfx_argument_test {

enum class Backend { eRecording, eGL };

// What the bad calls are made with: resources of the device under test, and
// resources of another device, which the device must refuse.
struct Subjects {
    // Not counted; the fixture's mGL or mRecording keeps the device alive.
    GfxDevice* mDevice = nullptr;
    GfxRef<GfxSurface> mTarget;        // a 16 x 16 render target
    GfxRef<GfxSurface> mDepth;         // a 16 x 16 depth buffer
    GfxRef<GfxVertexBuffer> mVertices; // 4 vertices of kFormat
    GfxRef<GfxIndexBuffer> mIndices;   // 16-bit 0, 1, 2, 3, 9
    // The foreign resources are valid in themselves, so a refusal can only be about the device
    // they belong to.
    GfxRef<GfxSurface> mForeignTarget;
    GfxRef<GfxVertexBuffer> mForeignVertices;
    GfxRef<GfxIndexBuffer> mForeignIndices;
    GfxRef<GfxTexture> mForeignTexture;
};

constexpr uint32_t kFormat = eVertexFormatPosition | eVertexFormatDiffuse; // 16 bytes
constexpr uint32_t kStride = 16;
// A valid identity matrix, so that only the transform state is wrong in the call that passes it.
constexpr float kMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Returns a null ref if the texture could not be made. Failures are reported with EXPECT because
// googletest's ASSERT macros need a function returning void.
GfxRef<GfxSurface> MakeTarget(GfxDevice& device)
{
    GfxRef<GfxTexture> texture;
    EXPECT_EQ(device.CreateTexture(16, 16, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolDefault,
                                   texture.ReleaseAndGetAddressOf()),
              eResultOk);
    GfxRef<GfxSurface> surface;
    if (texture)
        texture->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
    return surface;
}

// The 64 bytes are never written, as the tests look at result codes and not at pixels.
GfxRef<GfxVertexBuffer> MakeVertices(GfxDevice& device)
{
    GfxRef<GfxVertexBuffer> buffer;
    EXPECT_EQ(device.CreateVertexBuffer(4 * kStride, 0, ePoolManaged, buffer.ReleaseAndGetAddressOf()), eResultOk);
    return buffer;
}

GfxRef<GfxIndexBuffer> MakeIndices(GfxDevice& device)
{
    // The first four indices fit the 4 vertices. The 9 does not, so a draw that reaches the last
    // index is out of range.
    const uint16_t indices[] = {0, 1, 2, 3, 9};
    GfxRef<GfxIndexBuffer> buffer;
    EXPECT_EQ(
        device.CreateIndexBuffer(sizeof(indices), 0, eFormatIndex16, ePoolManaged, buffer.ReleaseAndGetAddressOf()),
        eResultOk);
    void* bytes = nullptr;
    // If creation or locking fails, the indices stay unwritten; only a failed creation is reported
    // here.
    if (buffer && GfxSucceeded(buffer->Lock(0, 0, &bytes, 0))) {
        std::memcpy(bytes, indices, sizeof(indices));
        buffer->Unlock();
    }
    return buffer;
}

// Binds the vertices and indices and opens a scene, as a draw wants.
void ReadyToDraw(const Subjects& s)
{
    // Results are not checked here, and the scene stays open: the caller or the test loop has to
    // end it.
    s.mDevice->SetFVF(kFormat);
    s.mDevice->SetStreamSource(0, s.mVertices.Get(), 0, kStride);
    s.mDevice->SetIndices(s.mIndices.Get());
    s.mDevice->BeginScene();
}

// One table entry. The name goes into the failure trace; the function does its own setup, then
// returns the result of the call that must be refused.
struct BadCall {
    const char* mName;
    std::function<GfxResult(const Subjects&)> mCall;
};

// Every call here breaks one rule of GfxDevice.h; both devices refuse each
// alike (eResultInvalidCall) and keep the state they had.
const std::vector<BadCall>& BadCalls()
{
    // Built on the first call and shared by the runs for both devices, so entries capture nothing
    // and reach the device only through their Subjects argument.
    static const std::vector<BadCall> calls = {
        {"GetRenderState of no state",
         [](const Subjects& s) {
             uint32_t value = 0;
             return s.mDevice->GetRenderState(eRenderStateCount, value);
         }},
        {"GetRenderTarget past the last",
         [](const Subjects& s) {
             // A non-null marker that is never dereferenced. The refused call must also clear the
             // pointer; if it does not, the entry returns eResultOk, which the test counts as a
             // failure.
             GfxSurface* out = reinterpret_cast<GfxSurface*>(uintptr_t(1));
             GfxResult result = s.mDevice->GetRenderTarget(4, &out);
             return out == nullptr ? result : eResultOk;
         }},
        {"SetRenderTarget unbinding target 0",
         [](const Subjects& s) { return s.mDevice->SetRenderTarget(0, nullptr); }},
        {"SetRenderTarget past the caps",
         [](const Subjects& s) { return s.mDevice->SetRenderTarget(4, s.mTarget.Get()); }},
        {"SetRenderTarget of a depth buffer",
         [](const Subjects& s) { return s.mDevice->SetRenderTarget(1, s.mDepth.Get()); }},
        {"SetRenderTarget of another device's surface",
         [](const Subjects& s) { return s.mDevice->SetRenderTarget(1, s.mForeignTarget.Get()); }},
        {"SetDepthStencilSurface of a colour target",
         [](const Subjects& s) { return s.mDevice->SetDepthStencilSurface(s.mTarget.Get()); }},
        {"SetDepthStencilSurface of another device's surface",
         [](const Subjects& s) { return s.mDevice->SetDepthStencilSurface(s.mForeignTarget.Get()); }},
        {"StretchRect onto itself",
         [](const Subjects& s) {
             // The surface and both whole-surface rectangles are valid; only using it as source
             // and destination at once is wrong.
             return s.mDevice->StretchRect(s.mTarget.Get(), nullptr, s.mTarget.Get(), nullptr, 0);
         }},
        {"StretchRect from another device",
         [](const Subjects& s) {
             return s.mDevice->StretchRect(s.mForeignTarget.Get(), nullptr, s.mTarget.Get(), nullptr, 0);
         }},
        {"StretchRect of a rectangle off the source",
         [](const Subjects& s) {
             GfxRef<GfxSurface> back;
             s.mDevice->GetBackBuffer(back.ReleaseAndGetAddressOf());
             // Only the right edge is wrong: 17 on a surface 16 wide. The back buffer serves as
             // destination so that the call is not refused for copying onto itself.
             GfxRect outside = {8, 8, 17, 16};
             return s.mDevice->StretchRect(s.mTarget.Get(), &outside, back.Get(), nullptr, 0);
         }},
        {"StretchRect with an unknown filter",
         [](const Subjects& s) {
             GfxRef<GfxSurface> back;
             s.mDevice->GetBackBuffer(back.ReleaseAndGetAddressOf());
             return s.mDevice->StretchRect(s.mTarget.Get(), nullptr, back.Get(), nullptr, eFilterLinear + 1);
         }},
        {"GetFrontBufferData into a render target",
         [](const Subjects& s) { return s.mDevice->GetFrontBufferData(s.mTarget.Get()); }},
        {"SetViewport wider than the target",
         [](const Subjects& s) {
             // 1 + 16 = 17 reaches one pixel past the 16-wide target, while the same size at x 0
             // is accepted.
             return s.mDevice->SetViewport({1, 0, 16, 16, 0.0f, 1.0f});
         }},
        {"SetViewport with depth past 1",
         [](const Subjects& s) {
             return s.mDevice->SetViewport({0, 0, 8, 8, 0.0f, 1.5f});
         }},
        {"SetScissorRect from a negative edge",
         [](const Subjects& s) {
             return s.mDevice->SetScissorRect({-1, 0, 4, 4});
         }},
        {"SetScissorRect turned inside out",
         [](const Subjects& s) {
             // Left 5 lies past right 4. Equal edges are accepted, as the second test shows.
             return s.mDevice->SetScissorRect({5, 0, 4, 4});
         }},
        {"Clear of nothing", [](const Subjects& s) { return s.mDevice->Clear(0, nullptr, 0, 0, 1.0f, 0); }},
        {"Clear of an unknown flag",
         [](const Subjects& s) { return s.mDevice->Clear(0, nullptr, eClearTarget | 0x100, 0, 1.0f, 0); }},
        {"Clear of rectangles it is not given",
         [](const Subjects& s) { return s.mDevice->Clear(2, nullptr, eClearTarget, 0, 1.0f, 0); }},
        {"Clear of depth past 1",
         [](const Subjects& s) { return s.mDevice->Clear(0, nullptr, eClearZBuffer, 0, 1.5f, 0); }},
        {"Clear of depth without a depth buffer",
         [](const Subjects& s) {
             // This unbinding is setup and is allowed; the test loop binds the depth buffer again
             // before the next entry.
             s.mDevice->SetDepthStencilSurface(nullptr);
             return s.mDevice->Clear(0, nullptr, eClearZBuffer, 0, 1.0f, 0);
         }},
        {"SetSamplerState of a stage between the pixel and vertex samplers",
         [](const Subjects& s) {
             // The count is the first stage past the pixel samplers. The vertex samplers start at
             // kGfxVertexSampler0, which the second test uses.
             return s.mDevice->SetSamplerState(kGfxSamplerStages, eSamplerAddressU, eAddressClamp);
         }},
        {"SetTextureStageState past the stages",
         [](const Subjects& s) { return s.mDevice->SetTextureStageState(kGfxSamplerStages, eStageColorOp, 1); }},
        {"SetTransform of no state",
         [](const Subjects& s) { return s.mDevice->SetTransform(eTransformStateCount, kMatrix); }},
        {"SetTransform without a matrix",
         [](const Subjects& s) { return s.mDevice->SetTransform(eTransformWorld, nullptr); }},
        {"SetVertexShaderConstantF past the last register",
         [](const Subjects& s) {
             // The data covers both registers, so the only fault is the range: starting at the
             // last register, the second one falls off the end.
             float data[8] = {};
             return s.mDevice->SetVertexShaderConstantF(kGfxShaderConstantRegisters - 1, data, 2);
         }},
        {"SetPixelShaderConstantF without data",
         [](const Subjects& s) { return s.mDevice->SetPixelShaderConstantF(0, nullptr, 1); }},
        {"SetFVF of an unknown bit", [](const Subjects& s) { return s.mDevice->SetFVF(kFormat | 1u << 10); }},
        {"SetStreamSource past the streams",
         [](const Subjects& s) { return s.mDevice->SetStreamSource(kGfxMaxStreams, s.mVertices.Get(), 0, kStride); }},
        {"SetStreamSource with stride 0",
         [](const Subjects& s) { return s.mDevice->SetStreamSource(0, s.mVertices.Get(), 0, 0); }},
        {"SetStreamSource of another device's buffer",
         [](const Subjects& s) { return s.mDevice->SetStreamSource(0, s.mForeignVertices.Get(), 0, kStride); }},
        {"SetIndices of another device's buffer",
         [](const Subjects& s) { return s.mDevice->SetIndices(s.mForeignIndices.Get()); }},
        {"SetTexture of another device's texture",
         [](const Subjects& s) { return s.mDevice->SetTexture(0, s.mForeignTexture.Get()); }},
        {"SetTexture of a stage between the pixel and vertex samplers",
         [](const Subjects& s) { return s.mDevice->SetTexture(kGfxSamplerStages, nullptr); }},
        {"EndScene outside a scene", [](const Subjects& s) { return s.mDevice->EndScene(); }},
        {"BeginScene inside a scene",
         [](const Subjects& s) {
             // Opens the scene, since the loop has closed any earlier one; the second call is the
             // one under test.
             s.mDevice->BeginScene();
             return s.mDevice->BeginScene();
         }},
        {"DrawPrimitive outside a scene",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // The bindings from ReadyToDraw stay, so the draw lacks nothing but the scene.
             s.mDevice->EndScene();
             return s.mDevice->DrawPrimitive(ePrimitiveTriangleStrip, 0, 2);
         }},
        {"DrawPrimitive of an unknown type",
         [](const Subjects& s) {
             ReadyToDraw(s);
             return s.mDevice->DrawPrimitive(GfxPrimitiveType(99), 0, 1);
         }},
        {"DrawPrimitive past the stream's end",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // A strip of 2 triangles needs 4 vertices; from vertex 1 that is 1 to 4, and the
             // stream ends at 3.
             return s.mDevice->DrawPrimitive(ePrimitiveTriangleStrip, 1, 2);
         }},
        {"DrawPrimitive without a vertex format",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // Format 0 takes away the vertex layout that ReadyToDraw set and leaves the stream
             // bound.
             s.mDevice->SetFVF(0);
             return s.mDevice->DrawPrimitive(ePrimitiveTriangleList, 0, 1);
         }},
        {"DrawIndexedPrimitive without indices",
         [](const Subjects& s) {
             ReadyToDraw(s);
             s.mDevice->SetIndices(nullptr);
             return s.mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 0, 1);
         }},
        {"DrawIndexedPrimitive of indices past the buffer",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // One triangle from index position 3 reads positions 3, 4 and 5, but the buffer has
             // five indices, the last at position 4.
             return s.mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 3, 1);
         }},
        {"DrawIndexedPrimitive of an index outside the named range",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // The call names 2 vertices from 0, so only indices 0 and 1 are allowed, and the
             // triangle 0, 1, 2 uses a third. Refusing this takes a look at the index values
             // themselves.
             return s.mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 2, 0, 1);
         }},
        {"DrawIndexedPrimitive of a range past the stream",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // The base vertex 1 moves the named range 0 to 3 up to 1 to 4, one past the stream's
             // last vertex.
             return s.mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, 1, 0, 4, 0, 1);
         }},
        {"DrawIndexedPrimitive below vertex 0",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // With base vertex -1, index 0 would mean vertex -1.
             return s.mDevice->DrawIndexedPrimitive(ePrimitiveTriangleList, -1, 0, 4, 0, 1);
         }},
        {"DrawPrimitiveUP without vertices",
         [](const Subjects& s) {
             ReadyToDraw(s);
             return s.mDevice->DrawPrimitiveUP(ePrimitiveTriangleList, 1, nullptr, kStride);
         }},
        {"DrawPrimitiveUP with a stride below the format's",
         [](const Subjects& s) {
             ReadyToDraw(s);
             // Room for three full vertices, so the array is large enough and only the stride of
             // 12 is wrong, against the 16 bytes kFormat takes.
             uint8_t vertices[3 * kStride] = {};
             return s.mDevice->DrawPrimitiveUP(ePrimitiveTriangleList, 1, vertices, kStride - 4);
         }},
        {"CreateTexture of no size",
         [](const Subjects& s) {
             // The out reference is local in the creation entries, so a resource made by mistake
             // does not outlive the entry.
             GfxRef<GfxTexture> t;
             return s.mDevice->CreateTexture(0, 16, 1, 0, eFormatA8R8G8B8, ePoolManaged, t.ReleaseAndGetAddressOf());
         }},
        {"CreateTexture of more levels than the chain",
         [](const Subjects& s) {
             GfxRef<GfxTexture> t;
             // The full chain of 16 x 16 has five levels: 16, 8, 4, 2 and 1. Six is one too many.
             return s.mDevice->CreateTexture(16, 16, 6, 0, eFormatA8R8G8B8, ePoolManaged, t.ReleaseAndGetAddressOf());
         }},
        {"CreateTexture of a managed render target",
         [](const Subjects& s) {
             GfxRef<GfxTexture> t;
             // Size, format and usage match what MakeTarget creates successfully; only the pool
             // differs.
             return s.mDevice->CreateTexture(16, 16, 1, eUsageRenderTarget, eFormatA8R8G8B8, ePoolManaged,
                                             t.ReleaseAndGetAddressOf());
         }},
        {"CreateTexture of blocks off the grid",
         [](const Subjects& s) {
             GfxRef<GfxTexture> t;
             // DXT1 stores 4 x 4 blocks: a height of 8 fits, a width of 6 does not.
             return s.mDevice->CreateTexture(6, 8, 1, 0, eFormatDXT1, ePoolManaged, t.ReleaseAndGetAddressOf());
         }},
        {"CreateVertexBuffer of no bytes",
         [](const Subjects& s) {
             GfxRef<GfxVertexBuffer> b;
             return s.mDevice->CreateVertexBuffer(0, 0, ePoolManaged, b.ReleaseAndGetAddressOf());
         }},
        {"CreateVertexBuffer dynamic outside the default pool",
         [](const Subjects& s) {
             GfxRef<GfxVertexBuffer> b;
             // 64 bytes is a valid size, so the refusal is about the pairing of dynamic usage with
             // the managed pool.
             return s.mDevice->CreateVertexBuffer(64, eUsageDynamic, ePoolManaged, b.ReleaseAndGetAddressOf());
         }},
        {"CreateIndexBuffer of a colour format",
         [](const Subjects& s) {
             GfxRef<GfxIndexBuffer> b;
             return s.mDevice->CreateIndexBuffer(64, 0, eFormatA8R8G8B8, ePoolManaged, b.ReleaseAndGetAddressOf());
         }},
    };
    return calls;
}

// Each test runs once per Backend value, seeing the device only through the GfxDevice interface.
class GfxDeviceArgumentTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::eGL) {
            std::string error;
            mGL = GLDevice::CreateHeadless(16, 16, &error);
            // A fatal failure in SetUp skips the test body but not TearDown, which is why TearDown
            // checks mGL before using it.
            ASSERT_TRUE(mGL) << error;
            mSubjects.mDevice = mGL.Get();
        } else {
            mRecording = RecordingDevice::Create(16, 16);
            mSubjects.mDevice = mRecording.Get();
        }
        GfxDevice& device = *mSubjects.mDevice;
        mSubjects.mTarget = MakeTarget(device);
        ASSERT_EQ(device.CreateDepthStencilSurface(16, 16, eFormatD24S8, 0, 0, false,
                                                   mSubjects.mDepth.ReleaseAndGetAddressOf()),
                  eResultOk);
        mSubjects.mVertices = MakeVertices(device);
        mSubjects.mIndices = MakeIndices(device);
        // The other device is a recording one for both backends. In the recording run the foreign
        // resources therefore have the same classes as the device's own, and only a check of the
        // owner can tell them apart.
        mForeign = RecordingDevice::Create(16, 16);
        mSubjects.mForeignTarget = MakeTarget(*mForeign);
        mSubjects.mForeignVertices = MakeVertices(*mForeign);
        mSubjects.mForeignIndices = MakeIndices(*mForeign);
        ASSERT_EQ(mForeign->CreateTexture(4, 4, 1, 0, eFormatA8R8G8B8, ePoolManaged,
                                          mSubjects.mForeignTexture.ReleaseAndGetAddressOf()),
                  eResultOk);
    }
    void TearDown() override
    {
        // A refused call must not leave a GL error behind either. In the recording run mGL is
        // null.
        if (mGL) {
            EXPECT_EQ(mGL->TakeGLErrors(), 0u);
        }
        // Releases the resources while their devices still exist. Members are destroyed in reverse
        // order of declaration, so without this the device references would go first and mSubjects
        // last.
        mSubjects = Subjects();
    }

    Subjects mSubjects;
    GfxRef<GLDevice> mGL;
    GfxRef<RecordingDevice> mRecording;
    GfxRef<RecordingDevice> mForeign;
};

TEST_P(GfxDeviceArgumentTest, BothDevicesRefuseTheSameBadCalls)
{
    GfxDevice& device = *mSubjects.mDevice;
    GfxPresentParams params;
    ASSERT_EQ(device.GetPresentParameters(params), eResultOk);
    for (const BadCall& bad : BadCalls()) {
        SCOPED_TRACE(bad.mName);
        // Each call from the device's reset state, with the bindings back.
        device.EndScene();
        // The index buffer is made anew for each entry: the fixture's reference and the device's
        // binding are dropped here, and MakeIndices fills a fresh one below.
        mSubjects.mIndices = GfxRef<GfxIndexBuffer>();
        device.SetIndices(nullptr);
        ASSERT_EQ(device.SetDepthStencilSurface(nullptr), eResultOk);
        GfxRef<GfxSurface> back;
        ASSERT_EQ(device.GetBackBuffer(back.ReleaseAndGetAddressOf()), eResultOk);
        // Binding target 0 resets the viewport and scissor to the whole target, so this has to
        // come before they are set below.
        ASSERT_EQ(device.SetRenderTarget(0, back.Get()), eResultOk);
        ASSERT_EQ(device.SetDepthStencilSurface(mSubjects.mDepth.Get()), eResultOk);
        mSubjects.mIndices = MakeIndices(device);
        // Chosen to differ from the full-target values 0, 0, 16, 16, 0 and 1, so that a call which
        // resets the viewport is noticed as well as one which replaces it.
        ASSERT_EQ(device.SetViewport({2, 2, 8, 8, 0.25f, 0.75f}), eResultOk);
        ASSERT_EQ(device.SetScissorRect({1, 1, 3, 3}), eResultOk);

        // The result of the entry's last call; any setup calls it made before that go unchecked.
        EXPECT_EQ(bad.mCall(mSubjects), eResultInvalidCall);

        GfxViewport viewport;
        ASSERT_EQ(device.GetViewport(viewport), eResultOk);
        EXPECT_EQ(viewport.mX, 2u);
        EXPECT_EQ(viewport.mWidth, 8u);
        EXPECT_EQ(viewport.mMaxZ, 0.75f);
        GfxRect scissor;
        ASSERT_EQ(device.GetScissorRect(scissor), eResultOk);
        EXPECT_EQ(scissor, (GfxRect{1, 1, 3, 3}));
    }
    // Closes a scene that an entry may have left open. The result is ignored because EndScene is
    // refused when no scene is open.
    device.EndScene();
}

// The edges of what the same checks let through.
TEST_P(GfxDeviceArgumentTest, BothDevicesTakeTheEdgesOfWhatIsAllowed)
{
    GfxDevice& device = *mSubjects.mDevice;
    float data[8] = {};
    EXPECT_EQ(device.SetViewport({0, 0, 16, 16, 0.0f, 1.0f}), eResultOk);
    // An empty rectangle is allowed: left may equal right, but not exceed it.
    EXPECT_EQ(device.SetScissorRect({4, 4, 4, 4}), eResultOk);
    // Registers N - 2 and N - 1, the last two; starting one later is refused in the table.
    EXPECT_EQ(device.SetVertexShaderConstantF(kGfxShaderConstantRegisters - 2, data, 2), eResultOk);
    // Null data is accepted when the count is 0, but refused for a count of 1.
    EXPECT_EQ(device.SetPixelShaderConstantF(0, nullptr, 0), eResultOk);
    EXPECT_EQ(device.SetSamplerState(kGfxVertexSampler0, eSamplerAddressU, eAddressClamp), eResultOk);
    EXPECT_EQ(device.SetTexture(kGfxVertexSampler0, nullptr), eResultOk);
    // Stride 0 is fine when no buffer is given; with a buffer it is refused.
    EXPECT_EQ(device.SetStreamSource(kGfxMaxStreams - 1, nullptr, 0, 0), eResultOk);
    EXPECT_EQ(device.SetRenderTarget(1, mSubjects.mTarget.Get()), eResultOk);
    // Targets other than 0 may be unbound; the table has target 0 refusing it.
    EXPECT_EQ(device.SetRenderTarget(1, nullptr), eResultOk);

    // Target 0 brings the viewport and scissor over the whole of it.
    ASSERT_EQ(device.SetViewport({2, 2, 8, 8, 0.25f, 0.75f}), eResultOk);
    ASSERT_EQ(device.SetRenderTarget(0, mSubjects.mTarget.Get()), eResultOk);
    GfxViewport viewport;
    ASSERT_EQ(device.GetViewport(viewport), eResultOk);
    EXPECT_EQ(viewport.mX, 0u);
    EXPECT_EQ(viewport.mWidth, 16u);
    EXPECT_EQ(viewport.mMaxZ, 1.0f);
    GfxSurface* bound = nullptr;
    ASSERT_EQ(device.GetRenderTarget(0, &bound), eResultOk);
    EXPECT_EQ(bound, mSubjects.mTarget.Get());
    // GetRenderTarget hands out a counted reference, which the caller has to release.
    bound->Release();
    // Target 3 is a valid index with nothing bound, so the answer is eResultNotAvailable; index 4
    // gives eResultInvalidCall.
    EXPECT_EQ(device.GetRenderTarget(3, &bound), eResultNotAvailable);

    // Every vertex of the stream and every index of the buffer but the stray last one.
    ASSERT_EQ(device.SetFVF(kFormat), eResultOk);
    ASSERT_EQ(device.SetStreamSource(0, mSubjects.mVertices.Get(), 0, kStride), eResultOk);
    ASSERT_EQ(device.SetIndices(mSubjects.mIndices.Get()), eResultOk);
    ASSERT_EQ(device.BeginScene(), eResultOk);
    // Two strip triangles from vertex 0 use vertices 0 to 3, exactly the whole stream.
    EXPECT_EQ(device.DrawPrimitive(ePrimitiveTriangleStrip, 0, 2), eResultOk);
    // Starts at index position 1 and reads 1, 2 and 3, all inside the named range of 4 vertices;
    // the 9 at position 4 is not reached.
    EXPECT_EQ(device.DrawIndexedPrimitive(ePrimitiveTriangleList, 0, 0, 4, 1, 1), eResultOk);
    EXPECT_EQ(device.EndScene(), eResultOk);
}

INSTANTIATE_TEST_SUITE_P(Devices, GfxDeviceArgumentTest, ::testing::Values(Backend::eRecording, Backend::eGL),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // Names the runs GL and Recording instead of by number; googletest
                             // allows only letters, digits and underscores in such a suffix.
                             return info.param == Backend::eGL ? "GL" : "Recording";
                         });

} // namespace gfx_argument_test
