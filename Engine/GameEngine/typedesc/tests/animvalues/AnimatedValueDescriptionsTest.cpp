/*
 * Checks that the descriptions of animated values and procedural animations keep the names, member
 * order, operations and flags that stored data relies on. A table holds one row of expectations
 * per type, and the first test walks each description's linked lists and compares them with its
 * row. The second test runs the serialize operation on a look-at value in both directions and
 * checks that the streams are left alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animvalues/AnimatedValueInterface.h"
#include "animvalues/packed/CompressedPhonemeKeys.h"
#include "animvalues/packed/CompressedQuaternionKeys2.h"
#include "animvalues/packed/CompressedTransformKeys.h"
#include "animvalues/packed/CompressedVector3Keys2.h"
#include "animvalues/singles/SingleQuaternionValue.h"
#include "animvalues/singles/SingleVector3Value.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStreamMemory.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "procedural/ik/InverseKinematicsBase.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "procedural/lookat/ProceduralEyes.h"
#include "resource/tests/MountedCacheTest.h"

// The animated-value instances and the procedural animation types as the
// stored formats see them: member names enter each type's version check.
namespace animated_value_descriptions {
namespace {

class AnimatedValueDescriptionsTest : public MountedCacheTest<kEngineTopLibrary> {};

// What one type's description must look like. Members are listed in the order of the description's
// chain; operations are listed from the head of theirs, so a change in the order of installing
// them can fail the test as well.
struct Row {
    const char* mName;
    MetaClassDescription* (*mGet)();
    std::vector<std::string> mMembers;
    std::vector<int> mOperationsHeadFirst;
    uint32_t mFlags = 0; // class flags the row must carry
};

// Gives every type a function of the same plain signature for the table. A row keeps the function
// and not its result, so a description is first asked for inside the test body.
template <class T>
MetaClassDescription* Get()
{
    return GetMetaClassDescription<T>();
}

// Built on the first call and reused afterwards. The names are compared letter for letter, so odd
// spellings such as "mLeftRightFixedOffsset" have to stay as they are. An empty list is a real
// expectation: the type must then have no members, or no operations, at all.
const std::vector<Row>& Rows()
{
    const std::string valueBase = "Baseclass_AnimationValueInterfaceBase";
    static const std::vector<Row> sRows = {
        {"SingleVector3Value", &Get<SingleVector3Value>, {valueBase}, {eMetaOpSerialize}},
        {"SingleQuaternionValue", &Get<SingleQuaternionValue>, {valueBase}, {eMetaOpSerialize}},
        {"AnimatedValueInterface<Handle<Chore>>", &Get<AnimatedValueInterface<Handle<Chore>>>, {valueBase}, {}},
        {"AnimatedValueInterface<Transform>", &Get<AnimatedValueInterface<Transform>>, {valueBase}, {}},
        {"Procedural_LookAt",
         &Get<Procedural_LookAt>,
         {"Baseclass_Animation", "mHostNode", "mTargetAgent", "mTargetNode", "mTargetOffset", "mbUsePrivateNode"},
         {eMetaOpPlayOnAgent, eMetaOpSetupChoreResource, eMetaOpGetLength, eMetaOpSerialize}},
        {"ProceduralEyes",
         &Get<ProceduralEyes>,
         {"Baseclass_Animation"},
         {eMetaOpPlayOnAgent, eMetaOpSetupChoreResource, eMetaOpGetLength, eMetaOpSerialize}},
        {"Procedural_LookAt_Value",
         &Get<Procedural_LookAt_Value>,
         {"Baseclass_AnimatedValueInterface<Transform>"},
         {eMetaOpSerialize}},
        {"Procedural_LookAt::Constraint",
         &Get<Procedural_LookAt::Constraint>,
         {"mMaxLeftRight", "mMinLeftRight", "mMaxUp", "mMinUp", "mLeftRightFixedOffsset", "mUpDownFixedOffsset"},
         {}},
        {"InverseKinematicsBase", &Get<InverseKinematicsBase>, {}, {}, eMetaClass_NotSerialized},
        {"InverseKinematicsAttach",
         &Get<InverseKinematicsAttach>,
         {"Baseclass_InverseKinematicsBase"},
         {eMetaOpPlayOnAgent, eMetaOpGetLength}},
        {"CompressedVector3Keys2", &Get<CompressedVector3Keys2>, {valueBase}, {}},
        {"CompressedQuaternionKeys2", &Get<CompressedQuaternionKeys2>, {valueBase}, {}},
        {"CompressedTransformKeys", &Get<CompressedTransformKeys>, {valueBase}, {}},
        {"CompressedPhonemeKeys", &Get<CompressedPhonemeKeys>, {valueBase}, {}},
    };
    return sRows;
}

} // namespace

TEST_F(AnimatedValueDescriptionsTest, MembersOperationsAndFlagsAsStored)
{
    for (const Row& row : Rows()) {
        // Names the row in each failure message, since all types share the same checks.
        SCOPED_TRACE(row.mName);
        MetaClassDescription* type = row.mGet();
        // A missing description ends the test here, because the lines below dereference it. The
        // other checks only record a failure and let the remaining rows run.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(std::string(type->GetTypeName().c_str()), row.mName);
        std::vector<std::string> members;
        for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
            members.emplace_back(m->mName);
        EXPECT_EQ(members, row.mMembers);
        std::vector<int> operations;
        for (MetaOperationDescription* op = type->mFirstOperation; op; op = op->mNext)
            operations.push_back(op->mId);
        EXPECT_EQ(operations, row.mOperationsHeadFirst);
        // Only the flags a row names are checked, and others may be set freely. A row that leaves
        // mFlags at 0 compares 0 with 0 and always passes; InverseKinematicsBase is the one that
        // demands a flag.
        EXPECT_EQ(type->mFlags & row.mFlags, row.mFlags);
    }
}

// Success alone would not show that nothing was stored, so both directions also look at the stream
// itself.
TEST_F(AnimatedValueDescriptionsTest, ALookAtValueMovesNoBytesEitherWay)
{
    MetaClassDescription* type = GetMetaClassDescription<Procedural_LookAt_Value>();
    Procedural_LookAt_Value value;
    MetaStreamMemory out;
    EXPECT_EQ(PerformMetaOperation(&value, type, nullptr, eMetaOpSerialize, nullptr, &out), eMetaOp_Succeed);
    EXPECT_TRUE(out.GetBytes().empty());
    // The bytes are there to be left unread. A read that took one 4-byte int would leave 0
    // remaining instead of 4.
    const uint8_t bytes[] = {1, 2, 3, 4};
    MetaStreamMemory in(bytes, sizeof(bytes));
    EXPECT_EQ(PerformMetaOperation(&value, type, nullptr, eMetaOpSerialize, nullptr, &in), eMetaOp_Succeed);
    EXPECT_EQ(in.GetRemaining(), sizeof(bytes));
}

} // namespace animated_value_descriptions
