/*
 * Applies animations through the keeper's AnimationManager and checks that values flagged for
 * style arrive at the agent's Style module, the route a playing chore takes, without calling the
 * module directly. A test builds a one-value animation named after a style key, applies it under a
 * new controller, and reads the effect from the captured console text or the agent's keys.
 * Removing that controller from the manager releases the key again.
 */
#include <gtest/gtest.h>

#include <string>

#include "animation/manager/AnimationManager.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "StyleTestSupport.h"

namespace {

using namespace style_test;

// Chores applied through the keeper's animation manager: their values that
// drive a style key reach the module.
class StyleAnimatedValuesTest : public StyleTest {
protected:
    // An animation of one string value flagged for the style module, in
    // the cache (which deletes it).
    Ptr<Animation> StyleAnimation(const char* key)
    {
        auto* animation = static_cast<Animation*>(GetMetaClassDescription<Animation>()->New());
        auto* value = new KeyframedValue<String>();
        // The value's name selects the key it drives, while eValueStyle marks it for the style
        // module.
        value->mName = Symbol(key);
        value->SetValueKind(AnimationManager::kKindProperty);
        value->mFlags |= AnimationManager::eValueStyle;
        animation->mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
        animation->mLength = 1.0f;
        // The count of animations made so far keeps cache names distinct: style0.anm, then
        // style1.anm, even when both drive the same key.
        const String name = "style" + String(std::to_string(mAnimations.size()).c_str()) + ".anm";
        Cache().AddObject<Animation>(name, animation);
        mAnimations.push_back(Ptr<Animation>(animation));
        return Ptr<Animation>(animation);
    }

    Ptr<PlaybackController> Apply(const Ptr<Animation>& animation)
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        AnimationManager::FindOrCreate(mpKeeper)->ApplyAnimation(controller, animation, AnimationManager::eRouteAll);
        return controller;
    }

    void TearDown() override
    {
        // This must come before the base TearDown, which resets mpKeeper. The pointers in
        // mAnimations are dropped here too, while the cache that deletes the animations still
        // exists.
        if (AnimationManager* manager = AnimationManager::Find(*mpKeeper))
            manager->RemoveAll();
        mAnimations.clear();
        StyleTest::TearDown();
    }

    std::vector<Ptr<Animation>> mAnimations;
};

TEST_F(StyleAnimatedValuesTest, ASecondChoreOnADrivenKeyIsRefusedUntilTheFirstLeaves)
{
    Ptr<PlaybackController> first = Apply(StyleAnimation("Style Guide2"));
    EXPECT_TRUE(mCapture.Lines().empty());
    Ptr<PlaybackController> second = Apply(StyleAnimation("Style Guide2"));
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), "Style::AddAnimatedValue Warning, > 1 chore with style guide animation attempted to "
                              "play on agent: Keeper");
    mCapture.Clear();
    // Taking out the first controller frees the key, so the third chore is accepted without a
    // warning.
    AnimationManager::Find(*mpKeeper)->RemoveController(first.get());
    Ptr<PlaybackController> third = Apply(StyleAnimation("Style Guide2"));
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(StyleAnimatedValuesTest, AnIdleChoreSwitchesIdlesOnAndItsLeavingOff)
{
    Ptr<PlaybackController> chore = Apply(StyleAnimation("Style Idle"));
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_TRUE(KeyOf<bool>("Keeper", "Style Idles On"));
    AnimationManager::Find(*mpKeeper)->RemoveController(chore.get());
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_FALSE(KeyOf<bool>("Keeper", "Style Idles On"));
}

} // namespace
