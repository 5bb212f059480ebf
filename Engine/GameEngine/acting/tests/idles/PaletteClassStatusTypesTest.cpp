#include <gtest/gtest.h>

#include "acting/idles/PaletteClassStatus.h"
#include "acting/tests/ActingTestSupport.h"
#include "propertyset/CountedMethod1.h"

namespace acting_test {
namespace {

using Status = ActingPaletteClass::PaletteClassStatus;
using EndCallback = Method1<Status, Ptr<Status>, Ptr<Status>>;
using CompletionCallback = Method1<Status, PlaybackController, Ptr<Status>>;

TEST_F(ActingTest, TheStatusArrayIsAReflectedContainer)
{
    MetaClassDescription* array =
        MetaClassDescription::FindByTypeName("DCArray<Ptr<ActingPaletteClass::PaletteClassStatus>>");
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(array->mFlags & eMetaClass_Container);
    for (MetaOperationId op :
         {eMetaOpSerialize, eMetaOpObjectState, eMetaOpEquivalence, eMetaOpFromString, eMetaOpToString})
        EXPECT_NE(array->GetOperation(op), nullptr) << int(op);
}

// A status finds its own callbacks again by target and member: the same
// member of the same status is the same callback, anything else is not.
TEST_F(ActingTest, StatusCallbacksAreEqualOnlyForTheSameStatusAndMember)
{
    Status first(String("Alice"), Status::eMood, nullptr, -1);
    Status second(String("Alice"), Status::eMood, nullptr, -1);
    EndCallback a(Ptr<Status>(&first), &Status::OnPreviousEnded);
    EndCallback same(Ptr<Status>(&first), &Status::OnPreviousEnded);
    EndCallback other(Ptr<Status>(&second), &Status::OnPreviousEnded);
    CompletionCallback completion(Ptr<Status>(&first), &Status::OnControllerComplete);
    EXPECT_TRUE(a.IsEqual(&same));
    EXPECT_FALSE(a.IsEqual(&other));
    EXPECT_FALSE(a.IsEqual(&completion));
    EXPECT_EQ(a.GetTarget(), &first);

    // The predecessor ending tells the follower, which lets go of it.
    Status follower(String("Alice"), Status::eMood, &first, -1);
    EXPECT_EQ(follower.mPriority, -599);
    first.mEndCallbacks.Add(new EndCallback(Ptr<Status>(&follower), &Status::OnPreviousEnded));
    first.Finish();
    EXPECT_EQ(first.mState, Status::eFinished);
    EXPECT_EQ(follower.mpPrevious, nullptr);
    EXPECT_EQ(follower.mPriority, -600);
    EXPECT_TRUE(first.mEndCallbacks.IsEmpty());
}

} // namespace
} // namespace acting_test
