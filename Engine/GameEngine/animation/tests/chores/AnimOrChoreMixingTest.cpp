// The AnimOrChore mixer: like a text, a level gives its last counting
// record's value, a higher level takes over from half the largest
// contribution on, and nothing is added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/chores/AnimOrChoreMixer.h"
#include "animation/tests/mixing/MixerTestSupport.h"
#include "resource/HandleObjectInfo.h"

namespace animation_test {
namespace {

// A pair naming a chore by a record of its own (no cache needed).
AnimOrChore Named(const char* name)
{
    AnimOrChore pair;
    pair.SetChore(Handle<Chore>(HandleObjectInfo::Create(name, GetMetaClassDescription<Chore>(), nullptr)));
    return pair;
}

using AnimOrChoreMixingTest = MixingTest;

TEST_F(AnimOrChoreMixingTest, AHigherLevelTakesOverFromHalfTheLargestContribution)
{
    const AnimOrChore idle = Named("idle.chore"), talk = Named("talk.chore"), wave = Named("wave.chore");
    const struct {
        std::string mName;
        std::vector<Part<AnimOrChore>> mParts;
        std::string mValue;
    } cases[] = {
        {"equal priorities: the later one, whatever its weight", {{1, 0.2f, talk}, {1, 1.0f, idle}}, "talk.chore"},
        {"a higher level at half", {{5, 0.5f, wave}, {1, 1.0f, idle}}, "wave.chore"},
        {"a higher level below half", {{5, 0.4f, wave}, {1, 1.0f, idle}}, "idle.chore"},
        {"an additive part adds nothing", {{5, 1.0f, wave, true}, {1, 1.0f, idle}}, "idle.chore"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        AnimationMixer<AnimOrChore>* mixer = Build(test.mParts);
        const ComputedValue<AnimOrChore> out = Compute<AnimOrChore>(*mixer);
        EXPECT_EQ(out.mValue.GetName(), test.mValue.c_str());
        EXPECT_EQ(out.mAdditiveValue.GetName(), "");
    }
}

} // namespace
} // namespace animation_test
