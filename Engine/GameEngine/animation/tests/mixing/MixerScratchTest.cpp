// Scratch for an evaluation: the small scratch block while it holds the
// records, a heap buffer released at the same point when it does not.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "animation/tests/mixing/MixerTestSupport.h"
#include "core/memory/TempHeap.h"
#include "support/MallocCount.h"

namespace animation_test {
namespace {

class MixerScratchTest : public MixingTest {
protected:
    // `count` contributions over `levels` priorities; values 0, 2, 0, 2, ...
    // at contribution 0.5, so with an odd number of levels every level mixes
    // to 1, and so does the layering.
    template <class T>
    AnimationMixer<T>* Crowded(int count, int levels)
    {
        AnimationMixer<T>* mixer = NewMixer<T>();
        for (int i = 0; i < count; ++i) {
            const float v = float(i % 2) * 2.0f;
            T sample;
            if constexpr (std::is_same_v<T, Transform>)
                sample = Transform(Quaternion::Identity, Vector3(v, 0, 0));
            else
                sample = v;
            Add(*mixer, Playing(i % levels, 0.5f), sample);
        }
        return mixer;
    }
    static float Mixed(const ComputedValue<float>& out) { return out.mValue; }
    static float Mixed(const ComputedValue<Transform>& out) { return out.mValue.mTrans.x; }

    // Heap allocations made by `evaluations` evaluations after a first one.
    template <class T>
    static int MallocsOfEvaluations(AnimationMixer<T>& mixer, int evaluations)
    {
        Compute<T>(mixer);
        const velmora_test::MallocCount count;
        for (int i = 0; i < evaluations; ++i)
            Compute<T>(mixer);
        return count.Taken();
    }
};

TEST_F(MixerScratchTest, UpToThirtyTwoContributionsMixWithoutTheHeap)
{
    if (!velmora_test::CanCountMallocs())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    for (int count : {1, 4, 32}) {
        for (int levels : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(count) + " contributions in " + std::to_string(levels) + " levels");
            EXPECT_EQ(MallocsOfEvaluations(*Crowded<float>(count, levels), 100), 0);
            EXPECT_EQ(MallocsOfEvaluations(*Crowded<Transform>(count, levels), 100), 0);
        }
    }
}

TEST_F(MixerScratchTest, ThousandsOfContributionsMixThroughTheFallbackAndGiveTheScratchBack)
{
    for (int levels : {1, 3}) {
        SCOPED_TRACE(std::to_string(levels) + " levels");
        const uint32_t mark = TempHeap::GetSmallMark();
        const ComputedValue<float> number = Compute<float>(*Crowded<float>(3000, levels));
        // A thousand small weights add up with rounding.
        EXPECT_NEAR(number.mValue, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(number.mContribution, 0.5f);
        const ComputedValue<Transform> placement = Compute<Transform>(*Crowded<Transform>(3000, levels));
        EXPECT_NEAR(Mixed(placement), 1.0f, 1e-4f);
        EXPECT_NEAR(placement.mValue.mRot.w, 1.0f, 1e-6f);
        EXPECT_EQ(TempHeap::GetSmallMark(), mark);
    }
}

TEST_F(MixerScratchTest, AFullScratchBlockStillMixes)
{
    AnimationMixer<float>* mixer = Crowded<float>(6, 3);
    const uint32_t mark = TempHeap::GetSmallMark();
    ASSERT_NE(TempHeap::AllocSmall(TempHeap::kSmallSize - mark), nullptr);
    EXPECT_FLOAT_EQ(Mixed(Compute<float>(*mixer)), 1.0f);
    EXPECT_EQ(TempHeap::GetSmallMark(), TempHeap::kSmallSize);
    TempHeap::SetSmallMark(mark);
}

} // namespace
} // namespace animation_test
