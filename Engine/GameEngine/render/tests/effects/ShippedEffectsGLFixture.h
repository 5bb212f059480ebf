#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/params/MaterialDrawContext.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/RenderInstDrawEntry.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/textures/Z6Texture.h"
#include "resource/ObjCacheMgr.h"
#include "scene/render/ShaderParams.h"
#include "support/ConsoleCapture.h"
#include "support/GLImageTest.h"

namespace effect_test {

// An A8R8G8B8 texture of `width` x `height` from `texels`, unfiltered and clamped.
inline bool MakeTexture(Z6Texture& texture, int width, int height, const std::vector<uint32_t>& texels)
{
    texture.Create(width, height, true, false);
    void* data = nullptr;
    int32_t pitch = 0;
    if (!texture.LockRect(0, &data, &pitch))
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(data) + y * pitch, &texels[size_t(y * width)], size_t(width) * 4);
    texture.UnlockRect(0);
    texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
    texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
    texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
    return texture.GetD3DTexture() != nullptr;
}

// The values of one parameter group for a draw: constants and textures,
// written when the effect applies the instance's block of that slot.
// A block the engine fills (`mpUnder`) is applied first, so that the values
// written here stand beside or over its own.
class ValuesBlock : public RenderInstParameterBlock {
public:
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override
    {
        if (mpUnder)
            mpUnder->Apply(effect, parameters, previous);
        for (const Value& v : mValues) {
            if (v.mpTexture)
                effect.SetTexture(v.mId, v.mpTexture);
            else if (GetShaderParameterType(v.mId) == eShaderFloat4x4)
                effect.SetMatrix(v.mId, v.mFloats);
            else if (GetShaderParameterType(v.mId) == eShaderFloat)
                effect.SetFloat(v.mId, v.mFloats[0]);
            else if (v.mCount > 4)
                effect.SetVectorArray(v.mId, v.mCount / 4, v.mFloats);
            else
                effect.SetVector(v.mId, v.mFloats);
        }
    }
    struct Value {
        int mId;
        float mFloats[16];
        Z6Texture* mpTexture;
        int mCount; // floats given
    };
    std::vector<Value> mValues;
    const RenderInstParameterBlock* mpUnder = nullptr;
};

// One block per parameter group, each value filed under its group's slot.
struct DrawValues {
    ValuesBlock mBlocks[kParameterGroupCount];

    void Set(int id, const std::vector<float>& floats, Z6Texture* texture = nullptr)
    {
        ValuesBlock::Value value = {id, {}, texture, int(std::min<size_t>(floats.size(), 16))};
        std::copy(floats.begin(), floats.begin() + value.mCount, value.mFloats);
        for (int group = 0; group < kParameterGroupCount; ++group)
            if (GetParameterGroup(group).Contains(id)) {
                mBlocks[group].mValues.push_back(value);
                // Distinct hashes: no block is skipped as the one applied last.
                mBlocks[group].mHash = uint32_t(group + 1);
                return;
            }
        ADD_FAILURE() << "parameter " << id << " is in no group";
    }
    // The engine's own block of a group, applied before the values set here.
    void SetBlock(int group, const RenderInstParameterBlock& block)
    {
        mBlocks[group].mpUnder = &block;
        mBlocks[group].mHash = uint32_t(group + 1);
    }
    void File(Z6RenderInst& instance)
    {
        for (int group = 0; group < kParameterGroupCount; ++group)
            instance.mpParams[size_t(group)] = &mBlocks[group];
    }
};

// A material with only a specular eccentricity, as the material block reads it.
class EccentricMaterial : public ShaderParams {
public:
    explicit EccentricMaterial(float eccentricity) : mEccentricity(eccentricity) {}
    float GetEccentricity() override { return mEccentricity; }
    float mEccentricity;
};

// The material block the engine fills for a material drawn opaque, without
// object occlusion or a colour plane.
inline void SetUpMaterialBlock(Z6EffectMaterialInterface& block, ShaderParams& material)
{
    block.SetupForMesh(material, 1.0f, 0.0f, false, MaterialDrawContext());
    block.ComputeHash();
}
// The same for a material of that eccentricity: its specular fit, neutral bumps.
inline void SetUpMaterialBlock(Z6EffectMaterialInterface& block, float eccentricity)
{
    EccentricMaterial material(eccentricity);
    SetUpMaterialBlock(block, material);
}

// A mesh in real device buffers: positions, normals, texture coordinates,
// vertex colours (each when given) and 16-bit indices of a triangle list.
struct Mesh {
    bool Make(const std::vector<float>& positions, const std::vector<float>& normals, const std::vector<float>& uvs,
              const std::vector<uint32_t>& colours, const std::vector<uint16_t>& indices)
    {
        const int count = int(positions.size() / 3);
        if (!Stream(mPositions, eSlotPosition, 3, positions, count) ||
            !Stream(mNormals, eSlotNormal, 3, normals, count) || !Stream(mTexCoords, eSlotTexCoord0, 2, uvs, count))
            return false;
        if (!colours.empty()) {
            mColours.SetVertexComponent(eSlotColor, 0, 4, eVTypeU8);
            if (!mColours.Create(count, 4, 3, 0) || !mColours.Lock())
                return false;
            for (int i = 0; i < count; ++i)
                mColours.SetVertex(i, &colours[size_t(i)]);
            if (!mColours.Unlock())
                return false;
            mArray.SetVertexBuffer(&mColours);
        }
        if (!mIndices.Create(int(indices.size()), 101, 0) || !mIndices.Lock())
            return false;
        for (size_t i = 0; i < indices.size(); ++i)
            mIndices.SetIndex(int(i), indices[i]);
        if (!mIndices.Unlock())
            return false;
        mArray.SetIndexBuffer(&mIndices);
        mEntry = {0, uint16_t(indices.size() / 3), ePrimitiveTriangleList, nullptr};
        mMaxIndex = uint16_t(count - 1);
        return true;
    }
    // The full screen in clip space, texture rows running downwards.
    bool MakeScreenQuad()
    {
        return Make({-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f}, {}, {0, 0, 1, 0, 0, 1, 1, 1}, {},
                    {0, 2, 1, 2, 3, 1});
    }
    // Tangents (x, y, z and the binormal's side) for normal-mapped effects, after Make.
    bool AddTangents(const std::vector<float>& tangents)
    {
        return Stream(mTangents, eSlotTangent, 4, tangents, int(tangents.size() / 4));
    }
    void Fill(Z6RenderInst& instance)
    {
        instance.mpVertices = &mArray;
        instance.SetIndexRange(0, mMaxIndex);
        instance.mpDrawEntries = &mEntry;
    }

    Z6VertexBuffer mPositions, mNormals, mTexCoords, mColours, mTangents;
    Z6IndexBuffer mIndices;
    Z6VertexArray mArray;
    RenderInstDrawEntry mEntry;
    uint16_t mMaxIndex = 0;

private:
    bool Stream(Z6VertexBuffer& buffer, int slot, int elements, const std::vector<float>& values, int count)
    {
        if (values.empty())
            return true;
        buffer.SetVertexComponent(slot, 0, elements, eVTypeFloat);
        if (!buffer.Create(count, elements * 4, 3, 0) || !buffer.Lock())
            return false;
        for (int i = 0; i < count; ++i)
            buffer.SetVertex(i, &values[size_t(i * elements)]);
        if (!buffer.Unlock())
            return false;
        mArray.SetVertexBuffer(&buffer);
        return true;
    }
};

// The variance sets of `type` (of the bits in `handled`) that validation keeps as they are.
inline std::set<uint32_t> KeptVariances(int type, int quality, uint32_t features, uint32_t handled)
{
    std::set<uint32_t> kept;
    const uint32_t free = GetEffectTypeInfo(type)->mAllowedVariance & handled;
    // Every subset of the free bits.
    for (uint32_t subset = free;; subset = (subset - 1) & free) {
        uint32_t a = features, b = subset;
        ValidateEffectFeatures(type, quality, a, b);
        if (b == subset && IsEffectVarianceValid(type, quality, a, b))
            kept.insert(subset);
        if (subset == 0)
            break;
    }
    return kept;
}

// Row-vector transforms, as the engine's matrices are laid out.
using Matrix = std::array<float, 16>;

inline Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[size_t(r * 4 + c)] += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
    return out;
}

inline std::vector<float> AsList(const Matrix& m)
{
    return std::vector<float>(m.begin(), m.end());
}

inline std::string ReferencePath(const char* name)
{
    return std::string(VELMORA_SOURCE_DIR) + "/Engine/GameEngine/render/tests/effects/images/" + name;
}

// A cube turned towards the camera (35 degrees about y, 25 about x), six
// units in front of a 45-degree perspective camera, with one point light
// above and to the left in slot 0. Culling is off for its draws.
struct CubeScene {
    bool Make()
    {
        std::vector<float> positions, normals, uvs;
        std::vector<uint16_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f}) {
                const uint16_t base = uint16_t(positions.size() / 3);
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                for (int corner = 0; corner < 4; ++corner) {
                    float p[3], n[3] = {0, 0, 0};
                    p[axis] = side;
                    p[u] = corner & 1 ? 1.0f : -1.0f;
                    p[v] = corner & 2 ? 1.0f : -1.0f;
                    n[axis] = side;
                    positions.insert(positions.end(), p, p + 3);
                    normals.insert(normals.end(), n, n + 3);
                    uvs.insert(uvs.end(), {float(corner & 1), float(corner >> 1)});
                }
                // Both windings: culling is off for this draw.
                indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                                               uint16_t(base + 1), uint16_t(base + 3)});
            }

        // World: turned 35 degrees about y and 25 about x; view: the camera 6 units back along -z, looking at +z.
        const float a = 35 * 3.14159265f / 180, b = -25 * 3.14159265f / 180;
        const Matrix turnY = {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1};
        const Matrix turnX = {1, 0, 0, 0, 0, std::cos(b), std::sin(b), 0, 0, -std::sin(b), std::cos(b), 0, 0, 0, 0, 1};
        const Matrix view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 6, 1};
        // Left-handed perspective, 45 degree field of view, near 1, far 20.
        const float f = 1 / std::tan(22.5f * 3.14159265f / 180), q = 20.0f / 19.0f;
        const Matrix projection = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
        const Matrix world = Multiply(turnY, turnX);
        const Matrix wvp = Multiply(Multiply(world, view), projection);
        // The light and the camera in the cube's own space (world is a rotation: its inverse is its transpose).
        auto toObject = [&](const float p[3], float out[3]) {
            for (int i = 0; i < 3; ++i)
                out[i] =
                    p[0] * world[size_t(i * 4)] + p[1] * world[size_t(i * 4 + 1)] + p[2] * world[size_t(i * 4 + 2)];
        };
        const float lightWorld[3] = {-3, 3, -4}, cameraWorld[3] = {0, 0, -6};
        float light[3], camera[3];
        toObject(lightWorld, light);
        toObject(cameraWorld, camera);

        SetUpMaterialBlock(mMaterial, 0.2f);
        mWorld = world;
        mWorldView = Multiply(world, view);
        mWvp = wvp;
        std::copy(light, light + 3, mLight);
        std::copy(camera, camera + 3, mCamera);
        return mCube.Make(positions, normals, uvs, {}, indices);
    }
    // The matrices, the camera, the light in slot 0 (diffuse and specular),
    // a dim ambient and the material block of eccentricity 0.2 (exponent 25).
    void SetLightAndCamera(DrawValues& values) const
    {
        values.SetBlock(eParameterGroupMaterial, mMaterial);
        values.Set(eShaderParam_sWorldViewProjectionMatrix, AsList(mWvp));
        values.Set(eShaderParam_sCameraPosition, {mCamera[0], mCamera[1], mCamera[2], 1});
        values.Set(eShaderParam_sLightPositionX, {0, 0, 0, mLight[0]});
        values.Set(eShaderParam_sLightPositionY, {0, 0, 0, mLight[1]});
        values.Set(eShaderParam_sLightPositionZ, {0, 0, 0, mLight[2]});
        values.Set(eShaderParam_sLightMinDistance, {0, 0, 0, 2});
        values.Set(eShaderParam_sLightInvDeltaDistance, {1, 1, 1, 1 / 10.0f});
        values.Set(eShaderParam_sLightWrapAroundA, {1, 1, 1, 1});
        values.Set(eShaderParam_sLightWrapAroundB, {0, 0, 0, 0});
        values.Set(eShaderParam_sLight0Color, {1.0f, 0.85f, 0.6f, 1});
        values.Set(eShaderParam_sLight0SpecularColor, {0.6f, 0.6f, 0.6f, 1});
        values.Set(eShaderParam_sSHParam0, {0.12f, 0.12f, 0.18f, 1});
    }
    void Fill(Z6RenderInst& instance, DrawValues& values)
    {
        instance.mState = Z6RenderStateBlock::MakeDefault();
        mCube.Fill(instance);
        values.File(instance);
        instance.mState.SetRenderState(Z6RenderStateBlock::eRSCullMode, 1); // none
        instance.mState.SetRenderState(Z6RenderStateBlock::eRSZWrite, 1);
    }

    Mesh mCube;
    Z6EffectMaterialInterface mMaterial;
    Matrix mWorld{}, mWorldView{}, mWvp{};
    float mLight[3] = {}, mCamera[3] = {};
};

// The headless OpenGL device as the render device, with the effect manager
// loading the effects the build made from Engine/Effects.
class ShippedEffectsGLTest : public velmora_test::GLImageTest {
protected:
    ScopedTestDevice mTestDevice;
    static constexpr uint32_t kSize = 32;
    ShippedEffectsGLTest(uint32_t width = kSize, uint32_t height = kSize) : GLImageTest(width, height) {}

    void SetUp() override
    {
        GLImageTest::SetUp();
        if (!mDevice)
            return;
        mTestDevice.Lend(mDevice.Get());
        mTestDevice.State().mVertexShaderLevel = mTestDevice.State().mPixelShaderLevel = 3;
        mTestDevice.State().mDeviceReady = true;
        // The block last applied belongs to another test's device.
        RenderDevice::InvalidateRenderStateCache();
        EffectLayerState::Get().Reset();
        RegisterEngineTypes<EngineLibrary::eResource>();
        GetMetaClassDescription<Z6EffectBinary>();
        mpFolder = new DirectoryPosix;
        mpFolder->Init(PosixFileSystem::ToEngineFolder(VELMORA_EFFECTS_DIR), false, 0);
        mFileSys.AddDirectory(mpFolder, false);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpFolder);
        mpCache = std::make_unique<ObjCacheMgr>();
        ASSERT_TRUE(Z6EffectManagerImpl::Initialize());
    }
    void TearDown() override
    {
        if (mpFolder) {
            ShutdownEffectManager();
            mpCache.reset();
            mFileSys.RemoveDirectory(mpFolder);
            delete mpFolder;
        }
        EffectLayerState::Get().Reset();
        mTestDevice.Lend(nullptr);
        mTestDevice.State().mDeviceReady = false;
        GLImageTest::TearDown();
    }

    // The loaded binary of a type and features at a level; null when it does not load.
    Z6EffectBinary* Binary(int type, uint32_t features, int quality)
    {
        mHandles.push_back(GetEffectBinaryForQuality(type, features, quality));
        return mHandles.back().GetObject();
    }

    void Draw(Z6Effect& effect, Z6RenderInst& instance)
    {
        ASSERT_EQ(mDevice->BeginScene(), eResultOk);
        ASSERT_EQ(effect.GetPassCount(), 1);
        effect.BeginPass(0);
        effect.RenderInstance(instance, 0);
        effect.EndPass();
        effect.End();
        ASSERT_EQ(mDevice->EndScene(), eResultOk);
    }

    velmora_test::ConsoleCapture mCapture;
    FileSysBase mFileSys;
    DirectoryPosix* mpFolder = nullptr;
    std::unique_ptr<ObjCacheMgr> mpCache;
    std::vector<Handle<Z6EffectBinary>> mHandles;
};

} // namespace effect_test
