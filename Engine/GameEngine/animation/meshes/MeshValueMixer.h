#pragma once

#include <type_traits>
#include <utility>

#include "animation/mixing/AnimationMixerBase.h"
#include "animvalues/ComputedValue.h"
#include "renderobjects/seams/MeshAnimationSeam.h"

// What a mesh object holds for one animated texture parameter or vertex
// animation: the typed mixer of the value type (made through its operation
// 7, owned here), to which the mesh hands its values at full weight and whose
// result it reads once a frame. T is float, String or bool for textures, a
// vertex sample for vertex animation; the Compute calls of other types leave
// their arguments alone. Main thread only.
template <class T>
class MeshValueMixer final : public MeshAnimationMixer {
public:
    // Takes the mixer (null makes a mixer that mixes nothing).
    explicit MeshValueMixer(AnimationMixerBase* mixer) : mpMixer(mixer) {}
    ~MeshValueMixer() override { delete mpMixer; }

    void AddValue(const MeshAnimatedValue& value, PlaybackController* controller) override;
    bool RemoveValue(const void* value) override;
    bool RemoveController(PlaybackController* controller) override
    {
        return mpMixer && mpMixer->RemoveValue(controller);
    }

    void ComputeFloat(float& value, float& additive, float& contribution) override
    {
        if constexpr (std::is_same_v<T, float>)
            Compute(value, additive, contribution);
    }
    void ComputeString(String& value, float& contribution) override
    {
        if constexpr (std::is_same_v<T, String>) {
            String additive;
            Compute(value, additive, contribution);
        }
    }
    void ComputeBool(bool& value, float& contribution) override
    {
        if constexpr (std::is_same_v<T, bool>) {
            bool additive = false;
            Compute(value, additive, contribution);
        }
    }
    void ComputePositions(MeshPositionSample& value, MeshPositionSample& additive, float& contribution) override
    {
        if constexpr (std::is_same_v<T, MeshPositionSample>)
            Compute(value, additive, contribution);
    }
    void ComputeNormals(MeshNormalSample& value, MeshNormalSample& additive, float& contribution) override
    {
        if constexpr (std::is_same_v<T, MeshNormalSample>)
            Compute(value, additive, contribution);
    }

private:
    // The caller's values go into the record and come back out (moved, so a
    // vertex sample's block is reused rather than copied).
    void Compute(T& value, T& additive, float& contribution)
    {
        ComputedValue<T> record;
        record.mValue = std::move(value);
        record.mAdditiveValue = std::move(additive);
        if (mpMixer)
            mpMixer->ComputeValue(&record, 0.0f, nullptr);
        value = std::move(record.mValue);
        additive = std::move(record.mAdditiveValue);
        contribution = record.mContribution;
    }

    AnimationMixerBase* mpMixer;
};

extern template class MeshValueMixer<float>;
extern template class MeshValueMixer<String>;
extern template class MeshValueMixer<bool>;
extern template class MeshValueMixer<MeshPositionSample>;
extern template class MeshValueMixer<MeshNormalSample>;
