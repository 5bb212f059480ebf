/*
 * Checks how ActingCommandSequence orders, filters and resolves parsed directions, and how its
 * contexts are copied and reflected. The fixture registers the acting types and builds a new
 * DirectionStage for each test. Contexts come from Parsed, which tags them through mUserWord;
 * where order matters, Tags reads those numbers back, so an expected list such as 1, 6, 4 names
 * contexts in sequence order. Matching of a start and a stop is tested first, as the resolving of
 * stop targets builds on the same rule.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acting/directions/ActingCommandSequence.h"
#include "acting/directions/DFA.h"
#include "acting/tests/DirectionStage.h"
#include "containers/ContainerInterface.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "support/ConsoleCapture.h"

namespace acting_test {
namespace {

using testing::ElementsAre;
using Context = ActingCommandSequence::Context;

class ActingCommandSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eActing>();
        mpStage = std::make_unique<DirectionStage>();
    }
    void TearDown() override { mpStage.reset(); }

    // A context of a parsed direction, tagged with its user word.
    static Context Parsed(const char* direction, const char* actor, float position, int tag = 0)
    {
        Context context;
        context.Parse(direction, actor);
        // Set after Parse, so the test's position and tag hold whatever Parse leaves in them.
        context.mPosition = position;
        context.mUserWord = tag;
        return context;
    }

    static std::vector<int> Tags(const ActingCommandSequence& sequence)
    {
        std::vector<int> tags;
        for (int i = 0; i < sequence.GetSize(); ++i)
            tags.push_back(sequence[i].mUserWord);
        return tags;
    }

    // Declared before mpStage and so destroyed after it; the stage's whole life falls within the
    // capture.
    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<DirectionStage> mpStage;
};

TEST_F(ActingCommandSequenceTest, AStopMatchesAnEarlierStartOfItsActorWhoseValuesIncludeIts)
{
    struct Case {
        const char* start;
        const char* startActor;
        const char* stop;
        const char* stopActor;
        bool matches;
    };
    // The first row spells the actor in two ways, so names must compare without regard to letter
    // case. A stop may say less than the start but not more, which is why the "very angry" rows
    // differ once the two sides are swapped.
    const Case cases[] = {
        {"angry", "Keeper", "stop", "KEEPER", true},             // no target, no values
        {"look at guard", "Keeper", "stop", "Keeper", true},     // no target matches a look too
        {"very angry", "Keeper", "stop angry", "Keeper", true},  // the stop's values are in the start
        {"angry", "Keeper", "stop very angry", "Keeper", false}, // the stop has a value the start lacks
        {"angry", "Keeper", "stop sad", "Keeper", false},        // another value
        {"angry", "Keeper", "stop acting", "Keeper", true},      // same target
        {"angry", "Keeper", "stop looking", "Keeper", false},    // another target
        {"look at guard", "Keeper", "stop look at guard", "Keeper", true},
        {"look at guard", "Keeper", "stop look at lantern", "Keeper", false},
        {"angry", "Keeper", "stop", "Guard", false},   // another actor
        {"angry", "Keeper", "angry", "Keeper", false}, // two starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.stop);
        const ActingCommand start(c.start, c.startActor);
        const ActingCommand stop(c.stop, c.stopActor);
        // Asked from both sides: the answer must not depend on which command is the receiver.
        EXPECT_EQ(start.Matches(stop), c.matches);
        EXPECT_EQ(stop.Matches(start), c.matches);
    }
    // A pause, silent or alias command matches whatever its actor does.
    const ActingCommand angry("angry", "Keeper");
    for (const char* other : {"pause 1", "s 2", "alias 3"}) {
        EXPECT_TRUE(ActingCommand(other, "keeper").Matches(angry)) << other;
        EXPECT_FALSE(ActingCommand(other, "Guard").Matches(angry)) << other;
    }
}

TEST_F(ActingCommandSequenceTest, InsertKeepsPositionOrderAndEqualPositionsInInsertionOrder)
{
    ActingCommandSequence sequence;
    // The tag is the index here. Position 0 belongs to tags 1 and 6, 0.25 to 4, 0.5 to 0, 2 and 5,
    // and 1 to 3, which read in that order gives the expected list.
    const float positions[] = {0.5f, 0.0f, 0.5f, 1.0f, 0.25f, 0.5f, 0.0f};
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(sequence.Insert(Parsed("angry", "Keeper", positions[i], i)));
    EXPECT_THAT(Tags(sequence), ElementsAre(1, 6, 4, 0, 2, 5, 3));
    // A context of the sequence itself goes in as a copy, also when the array grows.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(sequence.Insert(sequence[0]));
    // 7 contexts and 12 copies. Each copy of tag 1 has position 0 and goes behind the others
    // there, so index 0 is the first tag 1, index 1 is tag 6, indexes 2 to 13 are the copies and
    // tag 4 moves to 14.
    EXPECT_EQ(sequence.GetSize(), 19);
    EXPECT_EQ(sequence[1].mUserWord, 6);
    EXPECT_EQ(sequence[13].mUserWord, 1);
    EXPECT_EQ(sequence[14].mUserWord, 4);
}

TEST_F(ActingCommandSequenceTest, FilterTakesTheContextsOfTheCriteriaInOrder)
{
    ActingCommandSequence sequence;
    sequence.Insert(Parsed("angry", "Keeper", 0.1f, 1));
    sequence.Insert(Parsed("look at guard", "Keeper", 0.2f, 2));
    sequence.Insert(Parsed("stop", "Guard", 0.3f, 3));
    // The direction names its own actor, which wins over the one passed in: tag 4 counts as the
    // guard's in the cases below.
    sequence.Insert(Parsed("guard sad", "Keeper", 0.4f, 4));
    sequence.Insert(Parsed("stop looking", "KEEPER", 0.5f, 5));

    const String keeper("keeper");
    const String guard("GUARD");
    struct Case {
        std::optional<int32_t> target;
        std::optional<int32_t> kind;
        const String* actor;
        std::vector<int> tags;
    };
    // An empty optional or a null actor sets no limit, and the criteria that are given must all
    // hold. Tag 3 is a stop without a target, so it passes no target filter; with tag 5 aimed at a
    // look, the last row finds nothing.
    const Case cases[] = {
        {std::nullopt, std::nullopt, nullptr, {1, 2, 3, 4, 5}},
        {ActingCommand::eTargetLook, std::nullopt, nullptr, {2, 5}},
        {std::nullopt, ActingCommand::eStop, nullptr, {3, 5}},
        {std::nullopt, std::nullopt, &keeper, {1, 2, 5}},
        {std::nullopt, std::nullopt, &guard, {3, 4}},
        {ActingCommand::eTargetAct, ActingCommand::eStart, &guard, {4}},
        {ActingCommand::eTargetAct, ActingCommand::eStop, nullptr, {}},
    };
    for (const Case& c : cases) {
        // A new one for each case, because Filter adds to what the output already holds.
        ActingCommandSequence out;
        sequence.Filter(out, c.target, c.kind, c.actor);
        EXPECT_EQ(Tags(out), c.tags);
    }
    // Into itself: what it held, then the matches.
    sequence.Filter(sequence, ActingCommand::eTargetLook, std::nullopt, nullptr);
    // The matches are tags 2 and 5. Their copies go in at the same positions, right behind the
    // originals, and the copies must not be matched again while the sequence grows.
    EXPECT_THAT(Tags(sequence), ElementsAre(1, 2, 2, 3, 4, 5, 5));
}

TEST_F(ActingCommandSequenceTest, AStopWithoutATargetTakesTheTargetOfTheLatestStartItMatches)
{
    ActingCommandSequence sequence;
    sequence.Insert(Parsed("look at guard", "Keeper", 0.0f, 1));
    sequence.Insert(Parsed("angry", "Keeper", 0.1f, 2));
    // A pause matches whatever its actor does and stands nearer to the stop than "angry", yet the
    // stop must take its target from a start.
    sequence.Insert(Parsed("pause 1", "Keeper", 0.2f, 3));
    sequence.Insert(Parsed("stop", "Keeper", 0.3f, 4));       // latest start: angry -> act
    sequence.Insert(Parsed("guard stop", "Keeper", 0.4f, 5)); // the guard's: none -> stays 3
    sequence.Insert(Parsed("very sad", "Keeper", 0.5f, 6));
    sequence.Insert(Parsed("stop look", "Keeper", 0.55f, 7)); // has a target already
    sequence.Insert(Parsed("stop angry", "Keeper", 0.6f, 8)); // has a target already
    sequence.Insert(Parsed("look at lantern", "Keeper", 0.7f, 9));
    sequence.Insert(Parsed("stop", "Keeper", 0.8f, 10)); // latest: the look
    // The expected target at index 4 rests on "guard stop" having been read as a command of the
    // guard, so the test ends here if it was not.
    ASSERT_EQ(sequence[4].mActor, "GUARD");
    sequence.ResolveStopTargets();
    std::vector<int> targets;
    for (int i = 0; i < sequence.GetSize(); ++i)
        targets.push_back(sequence[i].mTarget);
    // 0 is act, 1 is look and 3 is unstated. The pause keeps 3 because it is no stop, and the
    // guard's stop keeps 3 because the guard has started nothing.
    EXPECT_THAT(targets, ElementsAre(1, 0, 3, 0, 3, 0, 1, 0, 1, 1));

    // A stop with values takes the latest start that has them.
    ActingCommandSequence moods;
    moods.Insert(Parsed("very angry", "Keeper", 0.0f));
    moods.Insert(Parsed("look at guard", "Keeper", 0.1f));
    Context stop = Parsed("stop", "Keeper", 0.2f);
    // Put in by hand, since parsing "stop angry" would set a target as well and leave nothing to
    // resolve. The look is the later start but lacks this value, so the stop goes back to "very
    // angry".
    stop.mParams["palclass"] = "Angry";
    moods.Insert(stop);
    moods.ResolveStopTargets();
    EXPECT_EQ(moods[2].mTarget, ActingCommand::eTargetAct);
}

TEST_F(ActingCommandSequenceTest, ContextCopiesCarryEveryFieldAndArraysKeepTheLargerCapacity)
{
    int object = 0;
    Context context = Parsed("very angry", "Keeper", 0.75f, 42);
    // The address serves as a non-null value to compare after the copy.
    context.mpObject = reinterpret_cast<PtrBase*>(&object);
    context.mUserValue = 2.5f;
    const Context copy = context;
    EXPECT_EQ(copy.mParams, context.mParams);
    EXPECT_EQ(copy.mActor, "Keeper");
    EXPECT_TRUE(copy.mbAccepted);
    EXPECT_EQ(copy.mpObject.get(), context.mpObject.get());
    EXPECT_EQ(copy.mUserWord, 42);
    EXPECT_EQ(copy.mUserValue, 2.5f);
    EXPECT_EQ(copy.mPosition, 0.75f);
    const Context fresh;
    EXPECT_EQ(fresh.mpObject.get(), nullptr);
    EXPECT_EQ(fresh.mTarget, ActingCommand::eTargetUnstated);

    // One context with room for 10 against two contexts with room for 4, so that size and capacity
    // pull in opposite directions.
    ActingCommandSequence ten;
    ten.mContexts.SetCapacity(10);
    ten.Insert(context);
    ActingCommandSequence four;
    four.mContexts.SetCapacity(4);
    four.Insert(context);
    four.Insert(context);

    // Begins as a copy of the smaller array. Assigning ten raises the capacity to 10 with 1
    // context; assigning four back brings 2 contexts and must leave the capacity at 10.
    ActingCommandSequence target = four;
    target = ten;
    EXPECT_EQ(target.mContexts.GetCapacity(), 10);
    EXPECT_EQ(target.GetSize(), 1);
    target = four;
    EXPECT_EQ(target.mContexts.GetCapacity(), 10);
    EXPECT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target[1].mParams, context.mParams);
}

TEST_F(ActingCommandSequenceTest, TheRecordsAreOpaqueToReflection)
{
    for (MetaClassDescription* description :
         {GetMetaClassDescription<ActingCommandSequence>(), GetMetaClassDescription<Context>(),
          GetMetaClassDescription<DFA<String>::State<String>>()}) {
        // No members are listed, but there is a lifecycle: reflection can make, copy and destroy
        // these records without seeing into them.
        EXPECT_EQ(description->mFirstMember, nullptr) << description->GetTypeName().c_str();
        ASSERT_NE(description->mLifecycle, nullptr);
    }
    EXPECT_EQ(GetMetaClassDescription<DFA<String>::State<String>>()->GetTypeName(), "DFA<String>::State<String>");
    EXPECT_EQ(GetMetaClassDescription<Context>()->GetTypeName(), "ActingCommandSequence::Context");

    // A context made and copied through its description.
    MetaClassDescription* type = GetMetaClassDescription<Context>();
    auto* made = static_cast<Context*>(type->New());
    EXPECT_EQ(made->mTarget, ActingCommand::eTargetUnstated);
    made->mParams["palclass"] = "Calm";
    made->mPosition = 0.5f;
    // CopyConstruct builds in memory the caller provides, so the buffer needs the type's size and
    // alignment.
    alignas(Context) unsigned char storage[sizeof(Context)];
    type->mLifecycle->CopyConstruct(storage, made);
    auto* copied = reinterpret_cast<Context*>(storage);
    EXPECT_EQ(copied->mParams, made->mParams);
    EXPECT_EQ(copied->mPosition, 0.5f);
    // Destroy ends the copy and leaves its stack buffer alone; the object from New goes through
    // Delete instead.
    type->mLifecycle->Destroy(storage);
    type->mLifecycle->Delete(made);

    // The array of contexts names its elements' type.
    ActingCommandSequence sequence;
    // Compared as a pointer: the array must refer to the very description looked up above, not to
    // one with an equal name.
    EXPECT_EQ(sequence.mContexts.GetContainerDataClassDescription(), type);
}

} // namespace
} // namespace acting_test
