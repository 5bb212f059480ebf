// The script-enumeration mixer: a level gives its last counting text, and a
// higher level takes over from half the largest contribution on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/mixing/ScriptEnumOperations.h"
#include "animation/tests/mixing/MixerTestSupport.h"

namespace animation_test {
namespace {

ScriptEnum Text(const char* text)
{
    ScriptEnum value;
    value.mCurValue = text;
    return value;
}

class ScriptEnumMixingTest : public MixingTest {
protected:
    // As the first named enumeration a script makes does.
    void SetUp() override { RegisterScriptEnumOperations(nullptr, nullptr); }
};

TEST_F(ScriptEnumMixingTest, AHigherLevelTakesOverFromHalfTheLargestWeight)
{
    const struct {
        std::string mName;
        std::vector<Part<ScriptEnum>> mParts;
        const char* mText;
        float mContribution;
    } cases[] = {
        {"0.6 of the largest: the higher level", {{2, 0.6f, Text("rain")}, {1, 1.0f, Text("sun")}}, "rain", 1.0f},
        {"exactly half: the higher level", {{2, 0.5f, Text("rain")}, {1, 1.0f, Text("sun")}}, "rain", 1.0f},
        {"0.4 of the largest: the lower level", {{2, 0.4f, Text("rain")}, {1, 1.0f, Text("sun")}}, "sun", 1.0f},
        // Weights relative to the strongest level, not to 1.
        {"0.2 over 0.4", {{2, 0.2f, Text("rain")}, {1, 0.4f, Text("sun")}}, "rain", 0.4f},
        // The part added first is the last in its level.
        {"within a level the last counting text, whatever the weights",
         {{1, 0.000001f, Text("snow")}, {1, 0.1f, Text("fog")}, {1, 1.0f, Text("rain")}},
         "fog",
         1.0f},
        {"nothing counting leaves the text", {{1, 0.000001f, Text("rain")}}, "old", 0.0f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mName);
        AnimationMixer<ScriptEnum>* mixer = NewMixer<ScriptEnum>();
        for (const Part<ScriptEnum>& part : test.mParts)
            Add(*mixer, Playing(part.mPriority, part.mContribution), part.mValue);
        ComputedValue<ScriptEnum> start;
        start.mValue = Text("old");
        start.mAdditiveValue = Text("old");
        const ComputedValue<ScriptEnum> out = Compute(*mixer, start);
        EXPECT_EQ(out.mValue.mCurValue, test.mText);
        EXPECT_FLOAT_EQ(out.mContribution, test.mContribution);
        EXPECT_EQ(out.mAdditiveValue.mCurValue, test.mContribution > 0.0f ? "" : "old");
    }
}

} // namespace
} // namespace animation_test
