#pragma once

#include <map>
#include <vector>

#include "render/tests/effects/PasslessEffect.h"

// An effect that keeps the last value written to each parameter id, as
// floats (a matrix as its sixteen in row order), and the textures bound.
// Every write counts as used.
class RecordingEffect : public PasslessEffect {
public:
    bool SetFloat(int id, float value) override { return Store(id, &value, 1); }
    bool SetVector(int id, const float* xyzw) override { return Store(id, xyzw, 4); }
    bool SetVectorArray(int id, int count, const float* xyzw) override { return Store(id, xyzw, count * 4); }
    bool SetMatrix(int id, const float* m16) override { return Store(id, m16, 16); }
    bool SetMatrixArray(int id, int count, const float* m16) override { return Store(id, m16, count * 16); }
    bool SetTexture(int id, Z6Texture* texture) override
    {
        mTextures[id] = texture;
        return true;
    }

    bool Has(int id) const { return mValues.count(id) != 0; }
    const std::vector<float>& Get(int id) { return mValues[id]; }

    std::map<int, std::vector<float>> mValues;
    std::map<int, Z6Texture*> mTextures;

private:
    bool Store(int id, const float* data, int count)
    {
        mValues[id].assign(data, data + count);
        return true;
    }
};
