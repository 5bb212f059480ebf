#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "animation/mixing/AnimationMixer.h"
#include "animation/tests/controllers/ControllerTestSupport.h"
#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/ComputedValue.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "meta/MetaOperationId.h"
#include "meta/UnitWeights.h"

namespace animation_test {

// Quarter and eighth turns about +Y, a quarter turn about +X.
inline const Quaternion kYaw90(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
inline const Quaternion kYaw45(0.0f, std::sin(0.3926991f), 0.0f, std::cos(0.3926991f));
inline const Quaternion kPitch90(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));

// A value with one known sample that counts how often it is sampled. A plain
// one writes its sample and reports the weight it is given (times its
// factors, so a transform can weight position and rotation apart); an
// additive one writes its sample into the additive value, scaled by the
// weight where the type scales, and reports nothing.
template <class T>
class FakeValue : public AnimatedValueInterface<T> {
public:
    explicit FakeValue(const T& sample, bool additive = false) : mSample(sample)
    {
        if (additive)
            this->mFlags |= AnimationValueInterfaceBase::eValue_Additive;
    }

    void ComputeValue(void* output, float time, const float* weight) override
    {
        ++mSamples;
        mLastTime = time;
        auto& record = *static_cast<ComputedValue<T>*>(output);
        if (this->IsAdditive()) {
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, Vector3>)
                record.mAdditiveValue = mSample * *weight;
            else
                record.mAdditiveValue = mSample;
            return;
        }
        record.mValue = mSample;
        record.mContribution = *weight * mFactor;
        if constexpr (std::is_same_v<T, Transform>)
            record.mRotationContribution = *weight * mRotationFactor;
    }

    T mSample;
    float mFactor = 1.0f;
    float mRotationFactor = 1.0f;
    int mSamples = 0;
    float mLastTime = -1.0f;
};

// A new mixer of T, asked of T's description as generic code asks for one.
template <class T>
std::unique_ptr<AnimationMixer<T>> MakeMixer()
{
    CreateAnimationMixerInfo info;
    MetaOperation create = GetMetaClassDescription<T>()->GetOperation(eMetaOpCreateAnimationMixer);
    EXPECT_NE(create, nullptr);
    if (create) {
        EXPECT_EQ(create(nullptr, GetMetaClassDescription<T>(), nullptr, &info), eMetaOp_Succeed);
    }
    EXPECT_NE(info.mpResult, nullptr);
    return std::unique_ptr<AnimationMixer<T>>(static_cast<AnimationMixer<T>*>(info.mpResult));
}

// One contribution of a test: its controller's priority and contribution,
// the sample, and the entry's weight.
template <class T>
struct Part {
    int32_t mPriority;
    float mContribution;
    T mValue;
    bool mbAdditive = false;
    float mWeight = 1.0f;
};

// Mixers fed by fake values on playing controllers. Values and weights live
// as long as the test; mixers are let go of before the controllers end.
class MixingTest : public ControllerTest {
protected:
    void TearDown() override
    {
        mMixers.clear();
        ControllerTest::TearDown();
    }

    PlaybackController* Playing(int32_t priority, float contribution, float additiveMix = 1.0f)
    {
        PlaybackController* controller = New(10.0f);
        controller->SetPriority(priority);
        controller->SetContribution(contribution);
        controller->SetAdditiveMix(additiveMix);
        controller->Play();
        return controller;
    }

    template <class T>
    AnimationMixer<T>* NewMixer()
    {
        std::unique_ptr<AnimationMixer<T>> mixer = MakeMixer<T>();
        AnimationMixer<T>* raw = mixer.get();
        mMixers.emplace_back(std::move(mixer));
        return raw;
    }

    // Adds a fake value owned by the mixer's entry.
    template <class T>
    FakeValue<T>* Add(AnimationMixerBase& mixer, PlaybackController* controller, const T& sample, bool additive = false,
                      float weight = 1.0f)
    {
        auto* value = new FakeValue<T>(sample, additive);
        value->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        mWeights.push_back(std::make_unique<float>(weight));
        mixer.AddValue(controller, value, mWeights.back().get(), 0);
        return value;
    }

    // A mixer of the parts (added in order), and its fakes.
    template <class T>
    AnimationMixer<T>* Build(const std::vector<Part<T>>& parts, std::vector<FakeValue<T>*>* fakes = nullptr)
    {
        AnimationMixer<T>* mixer = NewMixer<T>();
        for (const Part<T>& part : parts) {
            FakeValue<T>* fake =
                Add(*mixer, Playing(part.mPriority, part.mContribution), part.mValue, part.mbAdditive, part.mWeight);
            if (fakes)
                fakes->push_back(fake);
        }
        return mixer;
    }

    // The mixer's output, from `start` (the blank record when not given).
    template <class T>
    static ComputedValue<T> Compute(AnimationValueInterfaceBase& mixer, const ComputedValue<T>& start = {},
                                    float scale = 1.0f)
    {
        ComputedValue<T> out = start;
        mixer.ComputeValue(&out, 0.0f, &scale);
        return out;
    }

    std::vector<std::unique_ptr<AnimationValueInterfaceBase>> mMixers;
    std::vector<std::unique_ptr<float>> mWeights;
};

} // namespace animation_test
