// ChoreForceLookAtConstraint pins the look-ats of a playing chore that are
// mixed into the value named, and -1 lets them choose again.

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "Install/EngineInstall.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "render/device/ScopedTestDevice.h"
#include "resource/HandleObjectInfo.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

// Starts a chore from script, forces the constraint of a look-at stored inside it, and reads the
// result straight from the look-at object. The fixture puts the agent in a scene and the chore in
// the object cache, so the script finds both by name. The test keeps the C++ reference from before
// the chore plays, so it sees what the script calls do to that same object.
class ChoreForceLookAtConstraintTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    ScopedTestDevice mTestDevice;
    EngineInstallWithTypes<EngineLibrary::eAnimation, EngineLibrary::eRender> mAnimationInstall;

    void TearDown() override
    {
        // The chore has a length of 10 and is still playing when the test ends, so playback is
        // ended before the base tear-down runs.
        PlaybackController::EndAll();
        scriptfunctions_test::ScriptFunctionTest::TearDown();
    }

    // A live "Crate" and "look.chore", whose one resource on it is a look-at
    // of its "head" stored inside the chore.
    Procedural_LookAt& CrateLooking()
    {
        Scene& yard = NewScene("yard.scene");
        yard.AddAgent("Crate", Handle<PropertySet>());
        yard.Initialize();
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = "look.chore";
        chore->mLength = 10.0f;
        mpEngine->mObjCache.AddObject<Chore>(String("look.chore"), chore);
        const int index = chore->CreateResource(String("look"), 0);
        chore->GetAgent(chore->AddAgent(String("Crate")))->AddResourceIndex(index);
        ChoreResource& resource = *chore->GetResource(index);
        auto* lookAt = static_cast<Procedural_LookAt*>(GetMetaClassDescription<Procedural_LookAt>()->New());
        // The record is described as an Animation, so the pointer is converted to that base to
        // agree with the class description beside it.
        HandleObjectInfo* record = HandleObjectInfo::Create(String("look"), GetMetaClassDescription<Animation>(),
                                                            static_cast<Animation*>(lookAt));
        record->mFlags |= HandleObjectInfo::eLoaded;
        record->SetNonPurgeable(true);
        // The resource lets go of its current object and handle first, so that the record made
        // here is the one it refers to.
        resource.ReleaseObject();
        resource.mhObject.Clear();
        resource.mhObject.SetObjectInfo(record);
        resource.mbEmbedded = true;
        // This node name is the "head" in 'head:procedural look', the value name the script has to
        // give.
        resource.mResourceProperties.SetKeyValue(Symbol("Host Agent Node"), String("head"), true);
        return *lookAt;
    }
};

TEST_F(ChoreForceLookAtConstraintTest, OneConstraintIsPinnedAndMinusOneFreesThemAll)
{
    Procedural_LookAt& lookAt = CrateLooking();
    Run("__c = ChorePlay('look')");
    // Playing the chore alone forces nothing: -1 is the state before the first forcing call.
    EXPECT_EQ(lookAt.GetForcedConstraint(), -1);
    Run("ChoreForceLookAtConstraint('Crate', 'look.chore', 'head:procedural look', 2.7)");
    EXPECT_EQ(lookAt.GetForcedConstraint(), 2) << "the index is truncated";
    // Another value, chore or agent changes nothing.
    Run("ChoreForceLookAtConstraint('Crate', 'look.chore', 'neck:procedural look', 5)\n"
        "ChoreForceLookAtConstraint('Crate', 'other.chore', 'head:procedural look', 5)\n"
        "ChoreForceLookAtConstraint('Nobody', 'look.chore', 'head:procedural look', 5)\n"
        "ChoreForceLookAtConstraint('Crate', 'look.chore', 'head:procedural look')");
    EXPECT_EQ(lookAt.GetForcedConstraint(), 0) << "a missing index reads as 0";
    Run("ChoreForceLookAtConstraint('Crate', 'look.chore', 'head:procedural look', -1)");
    EXPECT_EQ(lookAt.GetForcedConstraint(), -1);
}

} // namespace
