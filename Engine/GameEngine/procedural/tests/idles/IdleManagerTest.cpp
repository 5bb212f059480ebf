// The idle manager's groups and their sweep: a group lives while one of its
// slots plays or fades, and goes in the frame its last fade ended.
#include <gtest/gtest.h>

#include "procedural/tests/idles/IdleTestSupport.h"
#include "shell/Periodic.h"

namespace idles_test {
namespace {

class IdleManagerTest : public IdleTest {
protected:
    IdleManager& Manager() { return *IdleManager::Get(); }
};

TEST_F(IdleManagerTest, GroupsAndInstancesAreMadeOnceAndFoundByName)
{
    ASSERT_NE(IdleManager::Get(), nullptr);
    const Symbol name("DlgContext4");
    EXPECT_EQ(Manager().FindGroup(name), nullptr);
    EXPECT_EQ(Manager().GetGroup(name, false), nullptr);
    IdleGroup* group = Manager().GetGroup(name, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Manager().CreateGroup(name), nullptr) << "no second group of a name";
    EXPECT_EQ(Manager().GetGroup(name, true), group);
    IdleInstance* instance = group->GetInstance(2, true);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(group->CreateInstance(2), nullptr);
    EXPECT_EQ(group->FindInstance(2), instance);
    EXPECT_EQ(instance->GetSlot(), 2);
    EXPECT_TRUE(group->RemoveInstance(2));
    EXPECT_FALSE(group->RemoveInstance(2));
    EXPECT_TRUE(Manager().RemoveGroup(name));
    EXPECT_FALSE(Manager().RemoveGroup(name));
}

TEST_F(IdleManagerTest, TheManagerStandsInThePeriodicList)
{
    bool listed = false;
    for (Periodic* p = Periodic::GetFirst(); p; p = Periodic::GetNext(p))
        listed = listed || p == IdleManager::Get();
    EXPECT_TRUE(listed);
}

TEST_F(IdleManagerTest, TheGroupGoesInTheSweepOfTheFrameItsLastFadeEnded)
{
    StoreDefaults(2);
    const Symbol name("DlgContext7");
    IdleGroup* group = Manager().GetGroup(name, true);
    IdleInstance* first = group->GetInstance(2, true);
    IdleInstance* second = group->GetInstance(3, true);
    first->SetIdle(Idle("stand.chore"), 2, -1.0f);
    second->SetIdle(Idle("lean.chore"), 2, -1.0f);
    Frame();
    EXPECT_EQ(group->CountActiveInstances(), 2);

    group->FadeOutAll(3, 0.3f);
    EXPECT_EQ(first->GetFadingOut().size(), 1u);
    EXPECT_EQ(second->GetFadingOut().size(), 1u);
    Ptr<PlaybackController> fading = first->GetFadingOut()[0];
    int frames = 0;
    while (fading->mContribution > 0.0f && frames < 20) {
        EXPECT_EQ(Manager().FindGroup(name), group);
        Frame();
        ++frames;
    }
    // The frame whose playback update ended the last fade swept the group.
    EXPECT_EQ(Manager().FindGroup(name), nullptr);
    EXPECT_EQ(Manager().GetGroupCount(), 0);

    // A later idle makes a fresh group and instance, with fresh priorities.
    IdleInstance* fresh = Manager().GetGroup(name, true)->GetInstance(2, true);
    EXPECT_EQ(fresh->GetNextPriority(), -998);
    fresh->SetIdle(Idle("stand.chore"), 4, 0.2f);
    EXPECT_EQ(fresh->GetBlendingIn()[0]->mPriority, -998);
}

TEST_F(IdleManagerTest, AGroupWithNothingPlayingIsSweptAtTheNextFrame)
{
    Manager().GetGroup(Symbol("DlgContext1"), true)->GetInstance(2, true);
    Manager().GetGroup(Symbol("DlgContext2"), true)->GetInstance(2, true)->SetIdle(Idle("stand.chore"), 2, -1.0f);
    Frame();
    EXPECT_EQ(Manager().FindGroup(Symbol("DlgContext1")), nullptr);
    EXPECT_NE(Manager().FindGroup(Symbol("DlgContext2")), nullptr);
}

TEST_F(IdleManagerTest, RemovingAGroupEndsWhatItsSlotsPlay)
{
    IdleInstance* instance = Manager().GetGroup(Symbol("DlgContext3"), true)->GetInstance(5, true);
    instance->SetIdle(Idle("stand.chore"), 2, -1.0f);
    Ptr<PlaybackController> stand(instance->GetCurrent());
    Manager().RemoveAllGroups();
    EXPECT_TRUE(IsEnded(*stand));
    EXPECT_EQ(Manager().GetGroupCount(), 0);
}

// The sweep looks only at the groups told of a change since the last one:
// each way a group that played through earlier sweeps can be left with
// nothing must still take it in the next frame, and leave the others.
struct Stop {
    const char* mpWay;
    void (*mStop)(IdleGroup& group);
};

const Stop kStops[] = {
    {"its slot stopped", [](IdleGroup& group) { group.FindInstance(2)->StopAll(); }},
    {"its slot removed", [](IdleGroup& group) { group.RemoveInstance(2); }},
    {"its slot faded out at once", [](IdleGroup& group) { group.FindInstance(2)->FadeOut(2, 0.0f); }},
    {"all its slots removed", [](IdleGroup& group) { group.RemoveAllInstances(); }},
};

TEST_F(IdleManagerTest, AGroupThatPlayedIsSweptTheFrameAfterItStops)
{
    for (const Stop& stop : kStops) {
        IdleGroup* stopped = Manager().GetGroup(Symbol("DlgContext5"), true);
        stopped->GetInstance(2, true)->SetIdle(Idle("stand.chore"), 2, -1.0f);
        Manager().GetGroup(Symbol("DlgContext6"), true)->GetInstance(2, true)->SetIdle(Idle("lean.chore"), 2, -1.0f);
        Frame();
        Frame();
        ASSERT_EQ(Manager().FindGroup(Symbol("DlgContext5")), stopped) << stop.mpWay;
        stop.mStop(*stopped);
        EXPECT_EQ(Manager().FindGroup(Symbol("DlgContext5")), stopped) << stop.mpWay << ": not before the sweep";
        Frame();
        EXPECT_EQ(Manager().FindGroup(Symbol("DlgContext5")), nullptr) << stop.mpWay;
        EXPECT_NE(Manager().FindGroup(Symbol("DlgContext6")), nullptr) << stop.mpWay;
        Manager().RemoveAllGroups();
    }
}

} // namespace
} // namespace idles_test
