/*
 * Checks what a playback controller's meta description offers and what happens when scripts let go
 * of a controller. Lock and unlock are run either directly as operations of the description or by
 * creating and releasing a script object. The results are read from the flags, the completion
 * callbacks and the captured console. No test here runs a frame, so each effect must happen within
 * the call that causes it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/tests/controllers/ControllerTestSupport.h"
#include "core/text/String.h"
#include "meta/MetaOperationId.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

class ScriptLockTest : public ControllerTest {
protected:
    // Looks the operation up by its id and calls it on the controller. A missing operation is
    // recorded as a failure and answered with eMetaOp_Fail, so no null pointer is called. ASSERT
    // would not compile here, as the function returns a value.
    static MetaOpResult Run(PC* controller, int id, void* userData = nullptr)
    {
        MetaClassDescription* type = GetMetaClassDescription<PC>();
        MetaOperation operation = type->GetOperation(id);
        EXPECT_NE(operation, nullptr);
        return operation ? operation(controller, type, nullptr, userData) : eMetaOp_Fail;
    }
};

TEST_F(ScriptLockTest, TheDescriptionNamesTheMembersInStreamOrder)
{
    MetaClassDescription* type = GetMetaClassDescription<PC>();
    EXPECT_EQ(type->GetTypeName(), "PlaybackController");
    std::vector<std::string> names;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    // The match is exact, so adding, removing or moving a described member fails here.
    EXPECT_THAT(names, ElementsAre("mName", "mRefCount", "mLength", "mTime", "mTimeScale", "mContribution",
                                   "mAdditiveMix", "mFlags", "mLoops", "mPriority"));
    PC* controller = New(3.0f);
    String name;
    // The user data is where the operation writes its answer.
    EXPECT_EQ(Run(controller, eMetaOpGetObjectName, &name), eMetaOp_Succeed);
    EXPECT_EQ(name, "Controller");
    // Members read through their offsets.
    MetaMemberDescription* length = type->FindMember("mLength");
    ASSERT_NE(length, nullptr);
    // The offset counts bytes, hence the step through char*. The value read is the 3.0 given to
    // New.
    EXPECT_EQ(*reinterpret_cast<float*>(reinterpret_cast<char*>(controller) + length->mOffset), 3.0f);
    // A controller made through the description stands in the list like any other.
    const int count = PC::GetCount();
    void* made = type->New();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(PC::GetCount(), count + 1);
    // Nothing references the controller made above, while the fixture holds the first one. The
    // count goes from 1 to 2 and back to 1.
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), count);
}

// Flags of a controller that scripts let go of, and whether it is taken for leaked.
struct LeakCase {
    const char* mpName;
    bool mbPlay;
    bool mbPause;
    // Added before Play or Pause is called.
    uint32_t mFlags;
    bool mbLeaked;
};

TEST_F(ScriptLockTest, LettingGoOfAControllerThatWouldPlayOnStopsIt)
{
    // An active controller counts as leaked when it loops or is paused. Drifting, fading out or
    // being done exempts the looping ones here, and one that runs to its end may finish by itself.
    const LeakCase cases[] = {
        {"looping", true, false, PC::eLooping, true},
        {"paused", true, true, 0, true},
        {"drifting", true, false, PC::eLooping | PC::eDrift, false},
        {"fading out", true, false, PC::eLooping | PC::eFadingOut, false},
        {"running to its end", true, false, 0, false},
        {"stopped", false, false, PC::eLooping, false},
        {"done", true, false, PC::eLooping | PC::eDone, false},
    };
    for (const LeakCase& c : cases) {
        SCOPED_TRACE(c.mpName);
        // The console and the log are shared by the cases, so each starts with both empty.
        mCapture.Clear();
        mLog.clear();
        PC* controller = New(1.0f, c.mFlags);
        Log(controller->mCompletionCallbacks, "done");
        if (c.mbPlay)
            controller->Play();
        if (c.mbPause)
            controller->Pause();
        EXPECT_EQ(Run(controller, eMetaOpScriptLock), eMetaOp_Succeed);
        EXPECT_TRUE(controller->mFlags & PC::eScriptLocked);
        EXPECT_EQ(Run(controller, eMetaOpScriptUnlock), eMetaOp_Succeed);
        EXPECT_FALSE(controller->mFlags & PC::eScriptLocked);
        if (c.mbLeaked) {
            EXPECT_THAT(mCapture.Lines(),
                        ElementsAre(velmora_test::ConsoleLine{2, "", "Possibly leaked playback controller"}));
            // Completion is called inside the unlock, since no frame runs in between.
            EXPECT_THAT(mLog, ElementsAre("done"));
            EXPECT_FALSE(controller->IsActive());
            EXPECT_TRUE(controller->mFlags & PC::eDone);
        } else {
            EXPECT_TRUE(mCapture.Lines().empty());
            EXPECT_TRUE(mLog.empty());
            // The controller is left as it was, so it is active exactly if it was played. That
            // holds for the done case too.
            EXPECT_EQ(controller->IsActive(), c.mbPlay);
        }
    }
}

TEST_F(ScriptLockTest, TheLastScriptObjectLettingGoRunsTheCheck)
{
    PC* controller = New(1.0f, PC::eLooping);
    controller->Play();
    MetaClassDescription* type = GetMetaClassDescription<PC>();
    ScriptManager::GetOrCreateScriptObject(controller, type);
    EXPECT_TRUE(controller->mFlags & PC::eScriptLocked);
    // One release is enough, as only one script object was made; it clears the lock and so runs
    // the leak check.
    ScriptManager::ReleaseScriptObject(controller);
    EXPECT_THAT(ConsoleTexts(), ElementsAre("Possibly leaked playback controller"));
    EXPECT_TRUE(controller->mFlags & PC::eDone);
}

TEST_F(ScriptLockTest, ADeletedControllerLeavesItsScriptObjectUnbound)
{
    PC* controller = New(1.0f);
    MetaClassDescription* type = GetMetaClassDescription<PC>();
    ScriptManager::GetOrCreateScriptObject(controller, type);
    ASSERT_NE(ScriptManager::LookupScriptObject(controller), nullptr);
    // The fixture's reference has to go first, or the cleanup would keep the controller. The
    // script object does not count as a reference, as the count of 0 shows.
    mControllers.clear();
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 0);
    // The pointer is dangling by now and serves only as a key for the lookup; it must not be
    // dereferenced.
    EXPECT_EQ(ScriptManager::LookupScriptObject(controller), nullptr);
    EXPECT_TRUE(mCapture.Lines().empty());
}

} // namespace
} // namespace animation_test
