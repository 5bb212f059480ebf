#include "render/effects/effect/Z6HlslEffect_D3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxShaderCode.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/effect/ShadowBufferScissor.h"
#include "render/effects/vertices/EffectVertexSource.h"
#include "render/effects/vertices/Z6VertexArrayEffectData_D3D.h"
#include "render/instances/RenderInstDrawEntry.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "render/textures/Z6Texture.h"

namespace {

using Location = Z6EffectBinaryDataCg::ParameterLocation;

constexpr uint32_t kFogVariance = 0x10000;
static_assert(eShaderParam_sFogColor == 180);

// Shader models each device level runs: level 3 any, 2 up to model 2.0,
// 1 up to vs 1.1 / ps 1.2, 0 none.
bool LevelAllows(int level, GfxShaderKind kind, GfxShaderVersion version)
{
    if (level >= 3)
        return true;
    if (level == 2)
        return version <= MakeShaderVersion(2, 0);
    if (level == 1)
        return version <= (kind == eShaderVertex ? MakeShaderVersion(1, 1) : MakeShaderVersion(1, 2));
    return false;
}

// One shader of a pass with where its parameters live; false when a program
// is there but cannot be made on this device.
bool MakeShader(GfxShaderKind kind, GfxShaderLanguage language, const BinaryBuffer& program,
                const DCArray<Location>& parameters, int platform, GfxRef<GfxShader>& out, int16_t* locations,
                Z6HlslEffect_D3D::Range* ranges)
{
    if (program.GetSize() == 0) {
        ConsolePrintf(0, "Render", kind == eShaderVertex ? "No vertex shader\n" : "No pixel shader\n");
        return true;
    }
    GfxShaderCode code;
    code.mLanguage = language;
    code.mpData = program.GetData();
    code.mSize = uint32_t(program.GetSize());
    GfxDevice* device = RenderDevice::GetDevice();
    GfxShaderKind declared = eShaderVertex;
    GfxShaderVersion version = 0;
    const int level =
        kind == eShaderVertex ? RenderDevice::State().mVertexShaderLevel : RenderDevice::State().mPixelShaderLevel;
    bool made =
        device && GetShaderVersion(code, declared, version) && declared == kind && LevelAllows(level, kind, version);
    if (made) {
        GfxResult result = kind == eShaderVertex ? device->CreateVertexShader(code, out.ReleaseAndGetAddressOf())
                                                 : device->CreatePixelShader(code, out.ReleaseAndGetAddressOf());
        made = GfxSucceeded(result) && out;
    }
    if (!made) {
        out.Reset();
        ConsolePrintf(0, "Render", "Shader compile failed\n");
        return false;
    }
    // Ids and locations were checked against their tables when the variant was validated.
    for (const Location& location : parameters)
        locations[location.mParameter] = int16_t(location.mLocation);
    for (int group = 0; group < kParameterGroupCount; ++group) {
        const Z6EffectParameters& ids = GetParameterGroup(group);
        int first = EffectLayerState::kRegisters, last = -1;
        for (int id = 0; id < kShaderParameterCount; ++id) {
            if (IsTextureParameter(id) || locations[id] < 0 || !ids.Contains(id))
                continue;
            const int registers = std::max<int>(1, int(ParameterRegisterCount(id, platform)));
            first = std::min<int>(first, locations[id]);
            last = std::max<int>(last, locations[id] + registers - 1);
        }
        ranges[group] = last >= first ? Z6HlslEffect_D3D::Range{first, last - first + 1} : Z6HlslEffect_D3D::Range{};
    }
    return true;
}

uint32_t ToByte(float value)
{
    // Colours from scripts may be out of range or not numbers.
    if (!(value > 0.0f))
        return 0;
    return value >= 1.0f ? 255u : uint32_t(value * 255.0f);
}

uint32_t AddressMode(uint32_t field)
{
    switch (field) {
    case Z6SamplerStateBlock::eSSClamp: return eAddressClamp;
    case Z6SamplerStateBlock::eSSBorder: return eAddressBorder;
    default: return eAddressWrap; // wrap, and codes no mode has
    }
}

} // namespace

Z6HlslEffect_D3D::Pass::Pass()
{
    std::fill(std::begin(mVertexLocations), std::end(mVertexLocations), int16_t(-1));
    std::fill(std::begin(mPixelLocations), std::end(mPixelLocations), int16_t(-1));
}

bool Z6HlslEffect_D3D::Pass::Uses(int id) const
{
    return IsShaderParameterId(id) && (mVertexLocations[id] >= 0 || mPixelLocations[id] >= 0);
}

Z6HlslEffect_D3D::Z6HlslEffect_D3D(int effectType, uint32_t variance, uint32_t effectFeatures)
    : Z6Effect(effectType, variance), mEffectFeatures(effectFeatures)
{
    // Without an entry of its own in the variant, an effect forces nothing
    // on a texture's sampling.
    std::fill(std::begin(mSamplerBlocks), std::end(mSamplerBlocks), Z6SamplerStateBlock::MakeDefault());
    std::fill(std::begin(mSamplerMasks), std::end(mSamplerMasks), Z6SamplerStateBlock());
}

Z6HlslEffect_D3D* Z6HlslEffect_D3D::CreateFailed(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant)
{
    return new Z6HlslEffect_D3D(binary.mEffectType, variant.mVariance, binary.mEffectFeatures);
}

Z6HlslEffect_D3D* Z6HlslEffect_D3D::Create(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant,
                                           GfxShaderLanguage language)
{
    auto* effect = CreateFailed(binary, variant);
    effect->mPlatform = variant.mPlatform;
    effect->mPasses.reserve(size_t(variant.mPasses.GetSize()));
    bool made = true;
    for (int i = 0; i < variant.mPasses.GetSize(); ++i)
        made = effect->BuildPass(variant, i, language) && made;
    if (!made)
        effect->mPasses.clear();
    for (const Z6EffectBinaryDataCg::SamplerState& state : variant.mSamplerState) {
        effect->mSamplerBlocks[state.mParameter - kFirstTextureParameter] = state.mStateBlock;
        effect->mSamplerMasks[state.mParameter - kFirstTextureParameter] = state.mStateMask;
    }
    return effect;
}

bool Z6HlslEffect_D3D::BuildPass(const Z6EffectBinaryDataCg& variant, int index, GfxShaderLanguage language)
{
    const Z6EffectBinaryDataCg::Pass& source = variant.mPasses[index];
    Pass& pass = mPasses.emplace_back();
    pass.mStreamFlags = source.mVertexDecl.mStreamFlags;
    pass.mStateBlock = source.mStateBlock;
    pass.mStateMask = source.mStateMask;
    pass.mParameters = source.mParameters;
    pass.mNeededGroups = source.mNeededInterface;
    bool made = MakeShader(eShaderVertex, language, source.mVertexProgram, source.mVertexParameters, mPlatform,
                           pass.mVertexShader, pass.mVertexLocations, pass.mVertexRanges);
    made = MakeShader(eShaderPixel, language, source.mFragmentProgram, source.mFragmentParameters, mPlatform,
                      pass.mPixelShader, pass.mPixelLocations, pass.mPixelRanges) &&
           made;
    // Fog the pixel shader does not compute comes from the fixed-function
    // stage, coloured by the matrices block.
    if ((GetVariance() & kFogVariance) && pass.mPixelLocations[eShaderParam_sFogColor] < 0) {
        pass.mbFixedFunctionFog = true;
        pass.mParameters.Add(eShaderParam_sFogColor);
        pass.mNeededGroups |= 1u << eParameterGroupMaterial;
    }
    return made;
}

// ---- parameters ----

bool Z6HlslEffect_D3D::WriteConstant(int id, const float* data, int registers)
{
    if (!mpCurrentPass || !IsShaderParameterId(id) || IsTextureParameter(id) || !data || registers <= 0)
        return false;
    // Never past the registers the id owns, which validation kept inside the file.
    registers = std::min(registers, int(ParameterRegisterCount(id, mPlatform)));
    EffectLayerState& state = EffectLayerState::Get();
    bool used = false;
    auto write = [&](int location, float(*file)[4], bool& dirty) {
        if (location < 0)
            return;
        const int count = std::min(registers, EffectLayerState::kRegisters - location);
        std::memcpy(file[location], data, size_t(count) * 16);
        dirty = true;
        used = true;
    };
    write(mpCurrentPass->mVertexLocations[id], state.mVertexFile, state.mbVertexDirty);
    write(mpCurrentPass->mPixelLocations[id], state.mPixelFile, state.mbPixelDirty);
    return used;
}

bool Z6HlslEffect_D3D::SetFloat(int id, float value)
{
    const float xyzw[4] = {value, value, value, value};
    return WriteConstant(id, xyzw, 1);
}

bool Z6HlslEffect_D3D::SetVector(int id, const float* xyzw)
{
    if (mpCurrentPass && mpCurrentPass->mbFixedFunctionFog && id == eShaderParam_sFogColor && xyzw &&
        RenderDevice::GetDevice())
        RenderDevice::GetDevice()->SetRenderState(eRenderFogColor, ToByte(xyzw[3]) << 24 | ToByte(xyzw[0]) << 16 |
                                                                       ToByte(xyzw[1]) << 8 | ToByte(xyzw[2]));
    return WriteConstant(id, xyzw, 1);
}

bool Z6HlslEffect_D3D::SetVectorArray(int id, int count, const float* xyzw)
{
    return WriteConstant(id, xyzw, count);
}

bool Z6HlslEffect_D3D::SetMatrix(int id, const float* m16)
{
    return WriteConstant(id, m16, 4);
}

bool Z6HlslEffect_D3D::SetMatrixArray(int id, int count, const float* m16)
{
    return count > 0 && count <= kShaderParameterCount * 4 ? WriteConstant(id, m16, count * 4) : false;
}

void Z6HlslEffect_D3D::BeginParameterGroup(int group)
{
    if (!mpCurrentPass || group < 0 || group >= kParameterGroupCount) {
        mpCurrentVertexRange = mpCurrentPixelRange = nullptr;
        return;
    }
    mpCurrentVertexRange = &mpCurrentPass->mVertexRanges[group];
    mpCurrentPixelRange = &mpCurrentPass->mPixelRanges[group];
}

void Z6HlslEffect_D3D::CommitParameterGroup(int /*group*/)
{
    EffectLayerState& state = EffectLayerState::Get();
    GfxDevice* device = RenderDevice::GetDevice();
    if (device && state.mbVertexDirty && mpCurrentVertexRange && mpCurrentVertexRange->mCount > 0) {
        device->SetVertexShaderConstantF(uint32_t(mpCurrentVertexRange->mFirst),
                                         state.mVertexFile[mpCurrentVertexRange->mFirst],
                                         uint32_t(mpCurrentVertexRange->mCount));
        state.mbVertexDirty = false;
    }
    if (device && state.mbPixelDirty && mpCurrentPixelRange && mpCurrentPixelRange->mCount > 0) {
        device->SetPixelShaderConstantF(uint32_t(mpCurrentPixelRange->mFirst),
                                        state.mPixelFile[mpCurrentPixelRange->mFirst],
                                        uint32_t(mpCurrentPixelRange->mCount));
        state.mbPixelDirty = false;
    }
    mpCurrentVertexRange = mpCurrentPixelRange = nullptr;
}

bool Z6HlslEffect_D3D::ApplyParameterBlocks(const RenderInstParameterBlock* const* blocks,
                                            const Z6EffectParameters& parameters, uint32_t neededGroups)
{
    EffectLayerState& state = EffectLayerState::Get();
    bool applied = false;
    for (int slot = 0; slot < EffectLayerState::kParameterSlots; ++slot) {
        const RenderInstParameterBlock* block = blocks[slot];
        if (!(neededGroups & (1u << slot)) || !block)
            continue;
        EffectLayerState::BlockCache& cache = state.mBlocks[slot];
        // Equal hashes mean equal values, whichever object holds them.
        if (cache.mbValid && cache.mHash == block->mHash)
            continue;
        const RenderInstParameterBlock* previous = cache.mbValid ? cache.mpBlock : nullptr;
        cache = {true, block->mHash, block};
        BeginParameterGroup(slot);
        block->Apply(*this, parameters, previous);
        CommitParameterGroup(slot);
        applied = true;
    }
    return applied;
}

// ---- textures ----

bool Z6HlslEffect_D3D::SetTexture(int id, Z6Texture* texture)
{
    if (!texture)
        return SetDeviceTexture(id, nullptr, Z6SamplerStateBlock::GetDefaultBlock());
    return SetDeviceTexture(id, texture->GetD3DTexture(), texture->mSamplerState);
}

bool Z6HlslEffect_D3D::SetDeviceTexture(int id, GfxTexture* texture, const Z6SamplerStateBlock& textureBlock)
{
    if (!mpCurrentPass || !IsTextureParameter(id))
        return false;
    Z6SamplerStateBlock merged;
    textureBlock.Merge(merged, GetSamplerBlock(id), GetSamplerMask(id));
    bool used = false;
    for (int stage : {int(mpCurrentPass->mVertexLocations[id]), int(mpCurrentPass->mPixelLocations[id])}) {
        if (stage < 0)
            continue;
        BindStage(stage, texture, merged);
        used = true;
    }
    return used;
}

void Z6HlslEffect_D3D::BindStage(int stage, GfxTexture* texture, const Z6SamplerStateBlock& merged)
{
    EffectLayerState& state = EffectLayerState::Get();
    if (RenderDevice::State().mDeviceReady) {
        state.ResetStages();
        RenderDeviceInternals::State().mDeviceReady = false;
    }
    const int slot = SamplerStageSlot(stage);
    EffectLayerState::StageCache& cache = state.mStages[slot];
    // The same texture under other forced states still needs those states.
    if (texture == cache.mpTexture && (!texture || merged == cache.mBlock))
        return;
    GfxDevice* device = RenderDevice::GetDevice();
    if (!device)
        return;
    const uint32_t s = uint32_t(stage);
    if (!texture) {
        device->SetTexture(s, nullptr);
        cache.mpTexture = nullptr;
        return;
    }
    if (texture != cache.mpTexture)
        device->SetTexture(s, texture);
    if (!(merged == cache.mBlock)) {
        const bool unknown = cache.mBlock.mData == EffectLayerState::kUnknownSamplerBlock;
        auto changed = [&](int field) {
            return unknown || merged.GetSamplerState(field) != cache.mBlock.GetSamplerState(field);
        };
        if (changed(Z6SamplerStateBlock::eSSAddressU))
            device->SetSamplerState(s, eSamplerAddressU,
                                    AddressMode(merged.GetSamplerState(Z6SamplerStateBlock::eSSAddressU)));
        if (changed(Z6SamplerStateBlock::eSSAddressV))
            device->SetSamplerState(s, eSamplerAddressV,
                                    AddressMode(merged.GetSamplerState(Z6SamplerStateBlock::eSSAddressV)));
        if (changed(Z6SamplerStateBlock::eSSBorderColor))
            device->SetSamplerState(s, eSamplerBorderColor,
                                    merged.GetSamplerState(Z6SamplerStateBlock::eSSBorderColor) == 0 ? 0u
                                                                                                     : 0xFFFFFFFFu);
        if (changed(Z6SamplerStateBlock::eSSFiltered)) {
            const bool filtered = merged.GetSamplerState(Z6SamplerStateBlock::eSSFiltered) != 0;
            device->SetSamplerState(s, eSamplerMinFilter, filtered ? RenderDevice::State().mMinFilter : eFilterPoint);
            device->SetSamplerState(s, eSamplerMipFilter, filtered ? RenderDevice::State().mMipFilter : eFilterPoint);
            device->SetSamplerState(s, eSamplerMagFilter, filtered ? RenderDevice::State().mMagFilter : eFilterPoint);
        }
        if (RenderDevice::State().mGammaCorrect && changed(Z6SamplerStateBlock::eSSSRGB))
            device->SetSamplerState(s, eSamplerSRGBTexture, merged.GetSamplerState(Z6SamplerStateBlock::eSSSRGB));
        cache.mBlock = merged;
    }
    cache.mpTexture = texture;
    mBoundStages |= 1u << slot;
}

// ---- passes ----

void Z6HlslEffect_D3D::BeginPass(int index)
{
    if (index < 0 || index >= int(mPasses.size()))
        return;
    Pass& pass = mPasses[size_t(index)];
    if (GfxDevice* device = RenderDevice::GetDevice()) {
        device->SetVertexShader(pass.mVertexShader.Get());
        device->SetPixelShader(pass.mPixelShader.Get());
        if (pass.mbFixedFunctionFog)
            device->SetRenderState(eRenderFogEnable, 1);
    }
    mpCurrentPass = &pass;
    mBoundStages = 0;
}

void Z6HlslEffect_D3D::EndPass()
{
    if (mpCurrentPass && mpCurrentPass->mbFixedFunctionFog && RenderDevice::GetDevice())
        RenderDevice::GetDevice()->SetRenderState(eRenderFogEnable, 0);
    mpCurrentPass = nullptr;
    mpCurrentVertexRange = mpCurrentPixelRange = nullptr;
    EffectLayerState::Get().ForgetBlocks();
}

void Z6HlslEffect_D3D::End()
{
    EffectLayerState& state = EffectLayerState::Get();
    if (GfxDevice* device = RenderDevice::GetDevice()) {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        for (int slot = 0; slot < kSamplerStageSlots; ++slot) {
            if (!(mBoundStages & (1u << slot)))
                continue;
            const int stage = slot < kPixelSamplerStages ? slot : kFirstVertexSamplerStage + slot - kPixelSamplerStages;
            device->SetTexture(uint32_t(stage), nullptr);
            state.ResetStage(slot);
        }
    }
    mBoundStages = 0;
    state.mLastVertexSource = 0;
    mpCurrentPass = nullptr;
}

bool Z6HlslEffect_D3D::IsValid()
{
    if (mPasses.empty())
        return false;
    for (const Pass& pass : mPasses)
        if (!pass.mVertexShader || !pass.mPixelShader)
            return false;
    return true;
}

void Z6HlslEffect_D3D::BindVertexSource(EffectVertexSource& source)
{
    if (!mpCurrentPass)
        return;
    EffectLayerState& state = EffectLayerState::Get();
    const uint32_t flags = mpCurrentPass->mStreamFlags;
    if (state.mLastVertexSource == source.GetSerial() && state.mLastStreamFlags == flags)
        return;
    Z6VertexArrayEffectData_D3D::Get(source, flags).Bind();
    state.mLastVertexSource = source.GetSerial();
    state.mLastStreamFlags = flags;
}

void Z6HlslEffect_D3D::DrawEntries(const EffectVertexSource& source, const RenderInstDrawEntry* entries,
                                   uint32_t minIndex, uint32_t maxIndex) const
{
    // An indexed array whose device indices are gone (or an empty index
    // range) has nothing the device could draw.
    const bool indexed = source.IsIndexed();
    if (indexed && (!source.GetDeviceIndexBuffer() || maxIndex < minIndex))
        return;
    for (const RenderInstDrawEntry* entry = entries; entry; entry = entry->mpNext) {
        const auto type = GfxPrimitiveType(entry->mPrimitiveType);
        if (indexed)
            RenderDevice::DrawIndexedPrimitive(type, minIndex, maxIndex - minIndex + 1, entry->mStart, entry->mCount);
        else
            RenderDevice::DrawPrimitive(type, entry->mStart, entry->mCount);
    }
}

void Z6HlslEffect_D3D::RenderInstance(const Z6RenderInst& instance, int /*layer*/)
{
    if (!mpCurrentPass)
        return;
    const Pass& pass = *mpCurrentPass;
    ApplyParameterBlocks(instance.mpParams.data(), pass.mParameters, pass.mNeededGroups);
    Z6RenderStateBlock merged;
    instance.mState.Merge(merged, pass.mStateBlock, pass.mStateMask);
    RenderDevice::SetRenderStateBlock(merged);
    if (!instance.mpVertices)
        return;
    const ShadowBufferScissor scissor(GetEffectType(), instance);
    if (scissor.DrawsNothing())
        return;
    BindVertexSource(*instance.mpVertices);
    DrawEntries(*instance.mpVertices, instance.mpDrawEntries, instance.mMinIndex, instance.mMaxIndex);
}
