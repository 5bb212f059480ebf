#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/selection/EffectBinaryName.h"
#include "render/effects/selection/EffectSelection.h"
#include "resource/HandleObjectInfo.h"

// An effect manager without files: LoadEffect names the binary as the real
// manager does and hands out a record of that name (never loaded); an effect
// is valid when the test listed its binary's name and variance. Installed for
// its lifetime.
class EffectManagerDouble : public Z6EffectManagerImpl {
public:
    void LoadEffect(Handle<Z6EffectBinary>& out, int effectType, uint32_t effectFeatures, int qualityLevel) override
    {
        const String name = GetEffectBinaryName(effectType, effectFeatures, qualityLevel);
        mLoaded.push_back(std::string(name));
        std::unique_ptr<HandleObjectInfo>& record = mRecords[std::string(name)];
        if (!record)
            record = std::make_unique<HandleObjectInfo>(name);
        out = record.get();
    }

    bool IsEffectValid(const Handle<Z6EffectBinary>& binary, uint32_t variance) override
    {
        mProbed.push_back(std::string(binary.GetObjectName()));
        return mValid.count({std::string(binary.GetObjectName()), variance}) != 0;
    }

    // Names given to LoadEffect and handles probed, in call order.
    std::vector<std::string> mLoaded;
    std::vector<std::string> mProbed;
    // (binary name, variance) pairs whose effect is valid.
    std::set<std::pair<std::string, uint32_t>> mValid;

private:
    // Records live as long as the double; a test's handles go first.
    std::map<std::string, std::unique_ptr<HandleObjectInfo>> mRecords;
    // Last, so the double is uninstalled before its records go.
    ScopedSwap<Z6EffectManagerImpl> mInstall{this};
};

// The probe effect of each quality level, and the variance it is probed with.
inline const std::string kProbeQ4 = "NormalMap3Lights_SKN_BMP_ENV_SCM_DTL_DBMP_Q4.z6fxb";
inline const std::string kProbeQ3 = "NormalMap3Lights_SKN_BMP_SCM_DTL_DBMP_Q3.z6fxb";
inline const std::string kProbeQ2 = "NormalMap3Lights_SKN_BMP_SCM_DTL_DBMP_Q2.z6fxb";
inline const std::string kProbeQ1 = "NormalMap3Lights_SKN_BMP_ENV_DTL_Q1.z6fxb";
inline constexpr uint32_t kProbeVariance = 0xF0000;

// Leaves the current effect quality level at `level` (0 to 3): only that
// level's probe effect is valid while it is selected.
inline bool ForceQualityLevel(int level)
{
    EffectManagerDouble manager;
    const std::string names[] = {kProbeQ4, kProbeQ3, kProbeQ2, kProbeQ1};
    manager.mValid.insert({names[level], kProbeVariance});
    return SelectEffectQualityLevel(level) == level;
}
