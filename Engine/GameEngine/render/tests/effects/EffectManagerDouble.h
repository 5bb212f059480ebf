#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/effects/EffectBinaryName.h"
#include "render/effects/Z6EffectManagerImpl.h"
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
    ScopedSeam<Z6EffectManagerImpl> mInstall{this};
};
