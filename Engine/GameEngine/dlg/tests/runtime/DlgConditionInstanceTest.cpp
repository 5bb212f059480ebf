/*
 * Drives the run-time instances of dialog conditions, single and in sets, against a clock that
 * moves only when a test advances it. An instance refers weakly to its condition, is switched on,
 * and then answers Evaluate: a timer by elapsed time, an input by a value set through its ID, a
 * rule by asking the game services. Set tests check that instances follow the set's order, that
 * evaluation stops at the first unmet condition, and that inputs leave the register with their
 * instance. Input IDs and the register are shared static state, so the fixture resets the ID
 * generator and tests compare register counts before and after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/ids/DlgTypedValue.h"
#include "dlg/runtime/DlgConditionInstanceTime.h"
#include "dlg/runtime/DlgConditionSetInstance.h"
#include "dlg/tests/DlgFakeCpuTime.h"
#include "dlg/tests/DlgNewCondition.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/DlgTestSupport.h"
#include "scene/tests/SceneTestSupport.h"

namespace dlg_test {
namespace {

class DlgConditionInstanceTest : public DlgTest {
protected:
    // The ID generator is static and would go on counting from one test to the next. Tests that
    // use the literal IDs 1 and 2 depend on this reset.
    DlgConditionInstanceTest() { DlgConditionInstanceInput::GetIds().Reset(); }

    // Gives a timer that is already running from the current fake time. It refers to the condition
    // weakly and does not keep it alive, so the caller decides how long the condition lasts.
    static std::unique_ptr<DlgConditionInstanceTime> ActiveTimer(DlgConditionTime& condition)
    {
        auto timer = std::make_unique<DlgConditionInstanceTime>(WeakPointer<DlgCondition>(&condition));
        timer->SetActive(true);
        return timer;
    }

    // Held for the length of the test; the tests move the time through the static Advance.
    FakeCpuTime mTime;
};

TEST_F(DlgConditionInstanceTest, ATimeConditionPassesAtItsTimeAndNotJustBefore)
{
    DlgConditionTime condition;
    condition.mSeconds = 2.0f;
    auto timer = std::make_unique<DlgConditionInstanceTime>(WeakPointer<DlgCondition>(&condition));
    EXPECT_FALSE(timer->IsActive()) << "a timer starts inactive";
    FakeCpuTime::Advance(10.0);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
    // Activation restarts the timer: the ten seconds before do not count.
    timer->SetActive(true);
    // Counting from activation, the steps give 1.5, then 1.999, then 2.0 seconds. The condition
    // asks for 2.0, so the first two fail and the third passes: reaching the limit is enough.
    FakeCpuTime::Advance(1.5);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
    FakeCpuTime::Advance(0.499);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
    FakeCpuTime::Advance(0.001);
    EXPECT_TRUE(timer->Evaluate(Ptr<DlgContext>()));
    // The time is already up, so this failure can come only from the instance being inactive.
    timer->SetActive(false);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
}

TEST_F(DlgConditionInstanceTest, ATimeConditionOfZeroPassesAtOnceAndAnIndefiniteOneNever)
{
    DlgConditionTime zero;
    zero.mSeconds = 0.0f;
    EXPECT_TRUE(ActiveTimer(zero)->Evaluate(Ptr<DlgContext>()));
    DlgConditionTime never;
    never.mSeconds = 0.0f;
    // The seconds stay at zero, which passed at once above; the duration class alone must keep
    // this one from passing.
    never.mDurationClass = DlgConditionTime::eIndefinitely;
    auto timer = ActiveTimer(never);
    FakeCpuTime::Advance(1000.0);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
}

TEST_F(DlgConditionInstanceTest, APauseInTheMiddleIsNotCounted)
{
    DlgConditionTime condition;
    condition.mSeconds = 2.0f;
    auto timer = ActiveTimer(condition);
    FakeCpuTime::Advance(1.0);
    timer->Pause();
    // No Evaluate came between the advance and the pause, so Pause itself has to add the running
    // second. The tolerance allows for float rounding.
    EXPECT_NEAR(timer->GetElapsed(), 1.0f, 1e-4f) << "pausing brings the time up to date";
    FakeCpuTime::Advance(5.0);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>())) << "paused";
    timer->Resume();
    // The counted time is 1.0 before the pause and 0.5 now, so 1.5 is still short; the next half
    // second brings it to 2.0. The five paused seconds would have passed the limit long before.
    FakeCpuTime::Advance(0.5);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
    FakeCpuTime::Advance(0.5);
    EXPECT_TRUE(timer->Evaluate(Ptr<DlgContext>()));
}

TEST_F(DlgConditionInstanceTest, AConditionGoneIsUnmet)
{
    auto* condition = new DlgConditionTime;
    // With zero seconds a living condition would pass at once, so the failure below can come only
    // from the deleted condition.
    condition->mSeconds = 0.0f;
    auto timer = ActiveTimer(*condition);
    delete condition;
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
}

TEST_F(DlgConditionInstanceTest, InputIdsCountFromOneAndTheRegisterKnowsOnlyLiveOnes)
{
    DlgConditionInput condition;
    // Both instances use the same condition and still get separate IDs: the ID belongs to the
    // instance.
    auto first = std::make_unique<DlgConditionInstanceInput>(WeakPointer<DlgCondition>(&condition));
    auto second = std::make_unique<DlgConditionInstanceInput>(WeakPointer<DlgCondition>(&condition));
    EXPECT_EQ(first->GetInputID(), 1);
    EXPECT_EQ(second->GetInputID(), 2);
    EXPECT_TRUE(DlgConditionInstanceInput::IsRegistered(1));
    EXPECT_FALSE(first->Evaluate(Ptr<DlgContext>()));

    DlgConditionInstanceInput::SetInputValue(1, true);
    // Nothing switched this instance on, so an input starts active, unlike a timer.
    EXPECT_TRUE(first->Evaluate(Ptr<DlgContext>()));
    EXPECT_FALSE(second->Evaluate(Ptr<DlgContext>()));
    // The value set through ID 1 is still true; activity is checked as well as the value.
    first->SetActive(false);
    EXPECT_FALSE(first->Evaluate(Ptr<DlgContext>())) << "an inactive input is unmet";

    const int before = DlgConditionInstanceInput::GetRegisteredCount();
    // Neither 77 nor -1 belongs to an instance. Setting a value must look the ID up without
    // creating an entry, or the count would grow.
    DlgConditionInstanceInput::SetInputValue(77, true);
    DlgConditionInstanceInput::SetInputValue(-1, true);
    EXPECT_EQ(DlgConditionInstanceInput::GetRegisteredCount(), before) << "unknown ids change nothing";
    second.reset();
    EXPECT_FALSE(DlgConditionInstanceInput::IsRegistered(2));
    DlgConditionInstanceInput::SetInputValue(2, true);
    EXPECT_FALSE(DlgConditionInstanceInput::IsRegistered(2)) << "a destroyed id is not registered again";
    // The count fell by one for the destroyed instance and did not rise again when its old ID was
    // set.
    EXPECT_EQ(DlgConditionInstanceInput::GetRegisteredCount(), before - 1);
}

TEST_F(DlgConditionInstanceTest, ASetIsAnAndInOrderWithItsLastInputWinningAndAWarningForTwo)
{
    RuleAnswers rules;
    // Answers are looked up by rule name. The rule "open" has no entry and holds all the same, as
    // the evaluations below show.
    rules.mHolds["closed"] = false;
    DlgConditionSet set;
    // The order is rule, input, input, rule. The second rule comes last so that its test counter
    // tells whether evaluation got past the inputs.
    auto* open = NewCondition<DlgConditionRule>();
    open->mRule.mName = "open";
    set.AddCondition(open);
    set.AddCondition(NewCondition<DlgConditionInput>());
    set.AddCondition(NewCondition<DlgConditionInput>());
    auto* closed = NewCondition<DlgConditionRule>();
    closed->mRule.mName = "closed";
    set.AddCondition(closed);

    DlgConditionSetInstance instance(&set);
    ASSERT_EQ(instance.GetNumConditionInstances(), 4);
    // Clearing here leaves the warning from GetInputInstance as the only text to compare.
    mCapture.Clear();
    int id = 0;
    EXPECT_TRUE(instance.GetInputInstance(id));
    EXPECT_EQ(id, 2) << "the last input's id";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Warning, DlgConditionSetInstance has > 1 input instances..."}));

    // The first rule holds but no input has been set, so evaluation ends at the first input and
    // "closed" is not asked.
    EXPECT_FALSE(instance.Evaluate(Ptr<DlgContext>()));
    EXPECT_EQ(rules.mTests["closed"], 0) << "evaluation stops at the first unmet condition";
    DlgConditionInstanceInput::SetInputValue(1, true);
    DlgConditionInstanceInput::SetInputValue(2, true);
    EXPECT_FALSE(instance.Evaluate(Ptr<DlgContext>()));
    // With both inputs set the last rule is reached and asked once; its answer alone makes the set
    // fail.
    EXPECT_EQ(rules.mTests["closed"], 1);
    rules.mHolds["closed"] = true;
    EXPECT_TRUE(instance.Evaluate(Ptr<DlgContext>()));

    // An instance made without a set has no conditions, and an AND over nothing is true. Asking it
    // for an input also overwrites the caller's ID with -1, so the earlier 2 does not linger.
    DlgConditionSetInstance empty(nullptr);
    EXPECT_TRUE(empty.Evaluate(Ptr<DlgContext>()));
    EXPECT_FALSE(empty.GetInputInstance(id));
    EXPECT_EQ(id, -1);
}

// Sets of every size around the few a set instance keeps in itself, kinds
// mixed and a missing condition among them: one instance per condition in
// the set's order, inputs registered while the instance lives, and a
// condition deleted from under its instance reads unmet.
TEST_F(DlgConditionInstanceTest, EverySizeOfSetKeepsItsInstancesInOrderAndLetsGoOfThemAll)
{
    const DlgConditionInstance::Kind kCycle[] = {DlgConditionInstance::eRule, DlgConditionInstance::eInput,
                                                 DlgConditionInstance::eTime};
    // At size 4 the cycle gives rule, input, time, rule; at size 7 it gives three rules, two
    // inputs and two timers.
    for (int size : {0, 1, 2, 3, 4, 7, 40}) {
        SCOPED_TRACE(size);
        const int inputsBefore = DlgConditionInstanceInput::GetRegisteredCount();
        DlgConditionSet set;
        std::vector<DlgConditionInstance::Kind> kinds;
        int inputs = 0;
        for (int i = 0; i < size; ++i) {
            const DlgConditionInstance::Kind kind = kCycle[i % 3];
            if (kind == DlgConditionInstance::eRule) {
                set.AddCondition(NewCondition<DlgConditionRule>());
            } else if (kind == DlgConditionInstance::eInput) {
                set.AddCondition(NewCondition<DlgConditionInput>());
                ++inputs;
            } else {
                auto* time = NewCondition<DlgConditionTime>();
                // Zero seconds makes the timers pass at once, which leaves the inputs as the one
                // thing that can hold the set back.
                time->mSeconds = 0.0f;
                set.AddCondition(time);
            }
            kinds.push_back(kind);
        }
        // The null entry comes on top of the four real conditions. The instance must skip it: the
        // count stays 4 and the indices still match those of the set.
        if (size == 4)
            set.mConditions.Add(Ptr<DlgCondition>(), 10);
        {
            // The inner scope ends the instance's life before the last check, which expects its
            // inputs to have left the register.
            DlgConditionSetInstance instance(&set);
            // An ASSERT, because the loops below index the instances up to this size.
            ASSERT_EQ(instance.GetNumConditionInstances(), size);
            EXPECT_EQ(DlgConditionInstanceInput::GetRegisteredCount(), inputsBefore + inputs);
            for (int i = 0; i < size; ++i) {
                DlgConditionInstance* made = instance.GetConditionInstance(i);
                EXPECT_EQ(made->GetCondition(), set.GetCondition(i)) << i;
                const bool rightKind = kinds[size_t(i)] == DlgConditionInstance::eRule
                                           ? dynamic_cast<DlgConditionInstanceRule*>(made) != nullptr
                                       : kinds[size_t(i)] == DlgConditionInstance::eInput
                                           ? dynamic_cast<DlgConditionInstanceInput*>(made) != nullptr
                                           : dynamic_cast<DlgConditionInstanceTime*>(made) != nullptr;
                EXPECT_TRUE(rightKind) << i;
                // Set members are active from the start, timers included, although a timer made on
                // its own is not.
                EXPECT_TRUE(made->IsActive()) << i;
            }
            // True for sizes 0 and 1, which have no input; from size 2 on an unset input blocks
            // the set.
            EXPECT_EQ(instance.Evaluate(Ptr<DlgContext>()), inputs == 0);
            for (int i = 0; i < size; ++i)
                if (auto* input = dynamic_cast<DlgConditionInstanceInput*>(instance.GetConditionInstance(i)))
                    DlgConditionInstanceInput::SetInputValue(input->GetInputID(), true);
            EXPECT_TRUE(instance.Evaluate(Ptr<DlgContext>()));
            if (size > 0) {
                DlgCondition* first = set.GetCondition(0);
                // The entry is taken out of the set before the object is deleted, so the set does
                // not keep a pointer to it. The instance was built earlier and still has its place
                // for the condition.
                set.mConditions.RemoveElement(0);
                DeleteDlgObject(first);
                EXPECT_FALSE(instance.Evaluate(Ptr<DlgContext>())) << "the first condition is gone";
            }
        }
        EXPECT_EQ(DlgConditionInstanceInput::GetRegisteredCount(), inputsBefore);
    }
}

TEST_F(DlgConditionInstanceTest, ARuleConditionAsksTheGameServicesWhichHoldEveryRuleUntilTheyStart)
{
    DlgConditionRule condition;
    condition.mRule.mName = "no";
    DlgConditionInstanceRule instance{WeakPointer<DlgCondition>(&condition)};
    // No RuleAnswers object exists yet, so this is the answer given before any game services are
    // in place, even for a rule named "no".
    EXPECT_TRUE(instance.Evaluate(Ptr<DlgContext>())) << "the stand-in holds every rule";
    // From here on this object answers, and the same instance gives the other result: the answer
    // is asked for at each evaluation and not remembered.
    RuleAnswers rules;
    rules.mHolds["no"] = false;
    EXPECT_FALSE(instance.Evaluate(Ptr<DlgContext>()));
}

// The bottom scene's time scale on the same fake time.
class DlgTimeScaleTest : public scene_test::SceneTest {
protected:
    FakeCpuTime mTime;
};

TEST_F(DlgTimeScaleTest, TheBottomScenesTimeScaleFreezesOrHastensTimeConditions)
{
    Scene& scene = NewScene("talk.scene");
    scene.Initialize();
    // The timers take their scale from the bottom scene, so the rest of the test means nothing
    // unless this scene is the one.
    ASSERT_EQ(Scene::GetBottomScene().get(), &scene);
    DlgConditionTime condition;
    condition.mSeconds = 2.0f;
    auto timer = std::make_unique<DlgConditionInstanceTime>(WeakPointer<DlgCondition>(&condition));
    timer->SetActive(true);

    // At scale 0 the hundred seconds count as 100 x 0 = 0, so the elapsed time can be compared
    // exactly.
    scene.mTimeScale = 0.0f;
    FakeCpuTime::Advance(100.0);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>())) << "frozen";
    EXPECT_EQ(timer->GetElapsed(), 0.0f);

    // At scale 2 the first step counts 0.9 x 2 = 1.8 seconds, short of 2.0; the next adds 0.1 x 2
    // = 0.2 and reaches it. The frozen time is not made up for.
    scene.mTimeScale = 2.0f;
    FakeCpuTime::Advance(0.9);
    EXPECT_FALSE(timer->Evaluate(Ptr<DlgContext>()));
    FakeCpuTime::Advance(0.1);
    EXPECT_TRUE(timer->Evaluate(Ptr<DlgContext>())) << "one second at twice the speed";
}

} // namespace
} // namespace dlg_test
