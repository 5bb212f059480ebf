#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/math/Matrix4.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/selection/EffectBinaryName.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "resource/HandleObjectInfo.h"

namespace aftereffect_test {

// What the passes of every effect were asked to draw, in order, and the
// last world and world-view-projection matrices their instances wrote.
struct PassLog {
    std::vector<std::string> mLines;
    Matrix4 mWorld;
    Matrix4 mWorldViewProjection;
    // The instance drawn last, its blocks and draw entries no longer valid.
    Z6RenderInst mLastInstance;
    // Told of every pass as it begins: the effect type and the pass.
    std::function<void(int, int)> mOnBegin;
    // Told of the texture a pass is given to read as sTempTextureMap.
    std::function<void(Z6Texture*)> mOnTempTexture;
};

// An effect of a given number of passes that logs "Type.Begin(p)",
// "Type.Draw(layer)", "Type.EndPass" and "Type.End", and applies the
// instance's blocks as a real effect would.
class PassEffect : public Z6Effect {
public:
    PassEffect(int type, int passes, PassLog& log) : Z6Effect(type, 0), mPasses(passes), mLog(log)
    {
        // Blocks derive the matrix only for passes that read it.
        mParameters.Add(eShaderParam_sWorldViewProjectionMatrix);
        mParameters.Add(eShaderParam_sTempTextureMap);
    }
    bool SetTexture(int id, Z6Texture* texture) override
    {
        if (id == eShaderParam_sTempTextureMap && mLog.mOnTempTexture)
            mLog.mOnTempTexture(texture);
        return true;
    }
    int PassCount() override { return mPasses; }
    int GetPassCount() override { return mPasses; }
    bool IsValid() override { return true; }
    void BeginPass(int pass) override
    {
        Log(".Begin(" + std::to_string(pass) + ")");
        if (mLog.mOnBegin)
            mLog.mOnBegin(GetEffectType(), pass);
    }
    void RenderInstance(const Z6RenderInst& instance, int layer) override
    {
        for (RenderInstParameterBlock* block : instance.mpParams)
            if (block)
                block->Apply(*this, mParameters, nullptr);
        mLog.mLastInstance = instance;
        Log(".Draw(" + std::to_string(layer) + ")");
    }
    void EndPass() override { Log(".EndPass"); }
    void End() override { Log(".End"); }
    bool SetMatrix(int id, const float* m16) override
    {
        Matrix4* out = id == eShaderParam_sWorldMatrix                 ? &mLog.mWorld
                       : id == eShaderParam_sWorldViewProjectionMatrix ? &mLog.mWorldViewProjection
                                                                       : nullptr;
        if (out)
            for (int i = 0; i < 16; ++i)
                out->m[i / 4][i % 4] = m16[i];
        return out != nullptr;
    }

private:
    void Log(const std::string& what) { mLog.mLines.push_back(std::to_string(GetEffectType()) + what); }

    int mPasses;
    PassLog& mLog;
    Z6EffectParameters mParameters;
};

class PassVariant : public Z6EffectBinaryData {
public:
    PassVariant(int passes, PassLog& log) : mPasses(passes), mLog(log) {}
    Z6Effect* CreateEffect(Z6EffectBinary& binary) override
    {
        return new PassEffect(binary.mEffectType, mPasses, mLog);
    }

private:
    int mPasses;
    PassLog& mLog;
};

// An effect manager of in-memory binaries: each type given a pass count has
// a binary with one variant (variance 0) of that many passes; other types
// have none. Every effect is valid, so that SelectEffectQualityLevel(n)
// makes n the current level. Installed for its lifetime.
class PassEffectManager : public Z6EffectManagerImpl {
public:
    void SetPasses(int type, int passes)
    {
        Entry& entry = mBinaries[type];
        entry.mBinary = std::make_unique<Z6EffectBinary>();
        entry.mBinary->mEffectType = type;
        entry.mBinary->AddVariant(new PassVariant(passes, mLog));
        entry.mRecord =
            std::make_unique<HandleObjectInfo>(String(std::to_string(type).c_str()), nullptr, entry.mBinary.get());
    }

    void LoadEffect(Handle<Z6EffectBinary>& out, int effectType, uint32_t, int) override
    {
        auto found = mBinaries.find(effectType);
        out = found != mBinaries.end() ? Handle<Z6EffectBinary>(found->second.mRecord.get()) : Handle<Z6EffectBinary>();
    }
    bool IsEffectValid(const Handle<Z6EffectBinary>&, uint32_t) override { return true; }

    PassLog mLog;

private:
    struct Entry {
        std::unique_ptr<Z6EffectBinary> mBinary;
        std::unique_ptr<HandleObjectInfo> mRecord;
    };
    std::map<int, Entry> mBinaries;
    ScopedSwap<Z6EffectManagerImpl> mInstall{this};
};

} // namespace aftereffect_test
