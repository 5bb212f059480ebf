#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animation/tests/controllers/ControllerTestSupport.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/CountedMethod1.h"
#include "resource/HandleObjectInfo.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

using TreeTest = ControllerTest;

// The children as walks see them, the last attached first.
std::vector<PC*> Children(PC* parent)
{
    std::vector<PC*> children;
    parent->ForEachChild([&](PC* child) { children.push_back(child); });
    return children;
}

TEST_F(TreeTest, ActivityAndContributionReachEveryChild)
{
    PC* root = New();
    PC* child = New();
    PC* grandchild = New();
    child->SetParent(Ptr<PC>(root));
    grandchild->SetParent(Ptr<PC>(child));
    child->SetContribution(0.5f);
    grandchild->SetContribution(0.5f);
    root->SetContribution(0.8f);
    EXPECT_FLOAT_EQ(grandchild->mEffectiveContribution, 0.2f);
    EXPECT_EQ(grandchild->mActiveContribution, 0.0f);

    root->Play();
    // Active with the root, though never played themselves.
    for (PC* c : {child, grandchild}) {
        EXPECT_TRUE(c->IsActive());
        EXPECT_FALSE(c->mFlags & PC::ePlaying);
    }
    EXPECT_FLOAT_EQ(child->mActiveContribution, 0.4f);
    EXPECT_FLOAT_EQ(grandchild->mActiveContribution, 0.2f);
    EXPECT_EQ(grandchild->GetRootController().get(), root);
    EXPECT_EQ(grandchild->GetParent().get(), child);

    root->SetContribution(1.0f);
    EXPECT_FLOAT_EQ(grandchild->mActiveContribution, 0.25f);
    // Stopping a child under an active parent leaves it active.
    child->Stop();
    EXPECT_TRUE(child->IsActive());
    // Stopping the root drops the whole tree.
    root->Stop();
    for (PC* c : {root, child, grandchild}) {
        EXPECT_FALSE(c->IsActive());
        EXPECT_EQ(c->mActiveContribution, 0.0f);
    }
    // A child attached under an active parent becomes active at once.
    root->Play();
    PC* late = New();
    late->SetParent(Ptr<PC>(root));
    EXPECT_TRUE(late->IsActive());
    EXPECT_EQ(late->mActiveContribution, 1.0f);
    EXPECT_TRUE(late->IsPaused() == root->IsPaused());
    root->Pause();
    EXPECT_TRUE(late->IsPaused());
}

TEST_F(TreeTest, CompletingAParentDetachesItsChildrenInAttachOrder)
{
    PC* parent = New();
    PC* first = New();
    PC* second = New();
    first->SetParent(Ptr<PC>(parent));
    // Its callbacks run in append order: between the two detachments.
    AddCall(parent->mCompletionCallbacks, [this, first, second](PC*) {
        mLog.push_back(std::string("first ") + (first->GetParent() ? "attached" : "detached") + ", second " +
                       (second->GetParent() ? "attached" : "detached"));
    });
    second->SetParent(Ptr<PC>(parent));
    EXPECT_THAT(Children(parent), ElementsAre(second, first)); // the latest child comes first
    second->Play();                                            // active with the parent anyway, but playing itself
    parent->Play();
    first->Play(); // under an active parent Play does not set ePlaying
    EXPECT_FALSE(first->mFlags & PC::ePlaying);

    parent->Complete();
    EXPECT_THAT(mLog, ElementsAre("first detached, second attached"));
    EXPECT_EQ(second->GetParent().get(), nullptr);
    EXPECT_THAT(Children(parent), ElementsAre());
    EXPECT_TRUE(parent->mCompletionCallbacks.GetCount() == 1);
    // Roots again: active only when playing themselves.
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    EXPECT_EQ(second->mActiveContribution, 1.0f);

    // Nothing holds them but the fixture.
    for (PC* c : {parent, first, second})
        EXPECT_EQ(c->mRefCount, 1);
}

TEST_F(TreeTest, ReparentingMovesTheChildAndRefusesLoops)
{
    PC* a = New();
    PC* b = New();
    PC* child = New();
    child->SetParent(Ptr<PC>(a));
    child->SetParent(Ptr<PC>(b));
    EXPECT_THAT(Children(a), ElementsAre());
    EXPECT_EQ(a->mCompletionCallbacks.GetCount(), 0);
    EXPECT_THAT(Children(b), ElementsAre(child));
    // A controller under its own child would be its own ancestor.
    b->SetParent(Ptr<PC>(child));
    b->SetParent(Ptr<PC>(b));
    EXPECT_EQ(b->GetParent().get(), nullptr);
    child->SetParent(nullptr);
    EXPECT_THAT(Children(b), ElementsAre());
    EXPECT_EQ(b->mCompletionCallbacks.GetCount(), 0);
    for (PC* c : {a, b, child})
        EXPECT_EQ(c->mRefCount, 1);
}

TEST_F(TreeTest, ChildrenKeepTheirOrderAndEachParentHoldsItsOwn)
{
    PC* parent = New();
    PC* a = New();
    PC* b = New();
    PC* c = New();
    PC* d = New();
    for (PC* child : {a, b, c, d})
        child->SetParent(Ptr<PC>(parent));
    EXPECT_THAT(Children(parent), ElementsAre(d, c, b, a));
    // The fixture's reference, the parent's and its completion callback's.
    EXPECT_EQ(b->mRefCount, 3);
    b->SetParent(nullptr);
    EXPECT_THAT(Children(parent), ElementsAre(d, c, a));
    EXPECT_EQ(b->mRefCount, 1);
    // Given the same parent again, a child moves to the end.
    a->SetParent(Ptr<PC>(parent));
    EXPECT_THAT(Children(parent), ElementsAre(a, d, c));
    EXPECT_EQ(a->mRefCount, 3);
    EXPECT_EQ(parent->mCompletionCallbacks.GetCount(), 3);
    // More children than the first block holds.
    std::vector<PC*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(New());
        many.back()->SetParent(Ptr<PC>(b));
    }
    std::vector<PC*> latestFirst(many.rbegin(), many.rend());
    EXPECT_EQ(Children(b), latestFirst);
    b->Play();
    for (PC* child : many)
        EXPECT_TRUE(child->IsActive());
    b->Complete();
    EXPECT_THAT(Children(b), ElementsAre());
    for (PC* child : many)
        EXPECT_EQ(child->mRefCount, 1);
}

TEST_F(TreeTest, ChildrenLeavingDuringAWalkAreNotFreedUnderIt)
{
    // Only the walk keeps the parent: the visits let go of it, detach the
    // visited child and one not visited yet, attach another, and ask for
    // deletion each time.
    Ptr<PC> parent(PC::Create());
    std::vector<Ptr<PC>> children;
    std::vector<PC*> raw;
    for (int i = 0; i < 4; ++i) {
        children.emplace_back(PC::Create());
        children.back()->SetParent(parent);
        raw.push_back(children.back().get());
    }
    PC* walking = parent.get();
    Ptr<PC> late;
    walking->ForEachChild([&](PC* child) {
        const size_t index = size_t(std::find(raw.begin(), raw.end(), child) - raw.begin());
        mLog.push_back("child" + std::to_string(index));
        if (index == 3) {
            parent.reset();
            children[1]->SetParent(nullptr); // not visited yet: passed over
            children[1].reset();
            late = PC::Create(); // attached meanwhile: not visited
            late->SetParent(Ptr<PC>(walking));
        }
        if (index == 0)
            late->SetParent(nullptr); // the parent's last reference
        child->SetParent(nullptr);
        PC::DeleteUnreferenced();
        mLog.push_back(std::to_string(PC::GetCount()));
    });
    // The second child went at once; the walking parent stayed.
    EXPECT_THAT(mLog, ElementsAre("child3", "5", "child2", "5", "child0", "5"));
    EXPECT_THAT(Children(walking), ElementsAre());
    EXPECT_EQ(walking->mRefCount, 0);
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 4);
    children.clear();
    late.reset();
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 0);
}

TEST_F(TreeTest, CallbacksThatDetachAndLetGoOfChildrenWhileTheParentCompletesAreSafe)
{
    // As a chore's sub-controllers: each completes with its parent; the
    // first one's completion stops, detaches and lets go of its siblings.
    Ptr<PC> parent(PC::Create());
    Ptr<PC> first(PC::Create());
    Ptr<PC> second(PC::Create());
    Ptr<PC> third(PC::Create());
    for (const Ptr<PC>* child : {&first, &second, &third}) {
        (*child)->SetParent(parent);
        parent->mCompletionCallbacks.Add(new Method1<PC, PC, Ptr<PC>>(*child, &PC::CompleteWithParent));
        Log((*child)->mCompletionCallbacks, (*child == first) ? "first done" : "sibling done");
    }
    AddCall(first->mCompletionCallbacks, [&](PC*) {
        second->Stop();
        second->SetParent(nullptr);
        third->SetParent(nullptr);
        second.reset();
        third.reset();
        parent.reset();
        PC::DeleteUnreferenced();
    });
    parent->Play();
    PC* completing = parent.get();
    completing->Complete();
    EXPECT_THAT(mLog, ElementsAre("first done", "sibling done", "sibling done"));
    EXPECT_THAT(Children(completing), ElementsAre());
    first.reset();
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 0);
}

TEST_F(TreeTest, CallbacksThatDropOtherControllersDuringTheUpdateAreSafe)
{
    // The callback of `ending` lets go of a controller before it in the list
    // and of the one right after it, asks for deletion itself and ends a
    // third, whose own callback drops the last reference to the second.
    Ptr<PC> before(PC::Create());
    PC* ending = New(0.2f);
    Ptr<PC> after(PC::Create());
    Ptr<PC> third(PC::Create());
    AddCall(third->mEndCallbacks, [&](PC*) { after.reset(); });
    AddCall(ending->mEndCallbacks, [&](PC* self) {
        EXPECT_EQ(self, ending);
        before.reset();
        PC::DeleteUnreferenced();
        third->End();
        third.reset();
        PC::DeleteUnreferenced();
        mControllers.clear(); // the last reference to `ending` itself
    });
    ending->Play();
    Frame();
    Frame(); // past the end
    EXPECT_EQ(PC::GetCount(), 4);
    Frame(); // the end callbacks
    EXPECT_EQ(PC::GetCount(), 0);
}

TEST_F(TreeTest, DeletingOutsideTheUpdateSparesAControllerWhoseCallbacksRun)
{
    PC* ending = New();
    Ptr<PC> other(PC::Create());
    AddCall(ending->mEndCallbacks, [&](PC*) {
        mControllers.clear();
        other.reset();
        PC::DeleteUnreferenced();
        mLog.push_back("count " + std::to_string(PC::GetCount()));
    });
    ending->End(); // as a script would: outside the frame update
    EXPECT_THAT(mLog, ElementsAre("count 1"));
    EXPECT_TRUE(ending->mFlags & PC::eDone);
    PC::DeleteUnreferenced();
    EXPECT_EQ(PC::GetCount(), 0);
}

TEST_F(TreeTest, EndingEverythingSurvivesCallbacksThatDeleteTheNextController)
{
    PC* first = New();
    Ptr<PC> next(PC::Create());
    Log(next->mEndCallbacks, "next ended");
    AddCall(first->mEndCallbacks, [&](PC*) {
        next.reset();
        PC::DeleteUnreferenced(); // deletes `next`, which EndAll visits next
        mLog.push_back("first ended");
    });
    PC* last = New();
    Log(last->mEndCallbacks, "last ended");
    PC::EndAll();
    EXPECT_THAT(mLog, ElementsAre("first ended", "last ended"));
    EXPECT_EQ(PC::GetCount(), 2);
    mControllers.clear(); // its callback refers to this scope
    PC::DeleteUnreferenced();
}

// An attachment whose destructor lets go of another controller and asks for
// deletion, as a chore instance does.
struct Holder {
    static inline std::vector<std::string>* spLog = nullptr;
    Ptr<PlaybackController> mpHeld;
    ~Holder()
    {
        if (mpHeld)
            mpHeld->End();
        mpHeld = nullptr;
        PlaybackController::DeleteUnreferenced();
        if (spLog)
            spLog->push_back("holder gone");
    }
    static const char* GetMetaTypeName() { return "AnimationTestHolder"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecycle<Holder>::kTable;
        return d;
    }
};

TEST_F(TreeTest, AttachmentsThatDeleteMoreWhileTheyAreDeletedAreSafe)
{
    Holder::spLog = &mLog;
    PC* owner = New();
    Ptr<PC> held(PC::Create());
    Log(held->mEndCallbacks, "held ended");
    auto* holder = static_cast<Holder*>(GetMetaClassDescription<Holder>()->New());
    holder->mpHeld = held;
    held.reset();
    owner->AddObjData<Holder>(Symbol("holder"), holder);
    EXPECT_EQ(owner->GetObjData<Holder>(Symbol("holder"), false), holder);
    mControllers.clear();
    Frame();
    EXPECT_THAT(mLog, ElementsAre("held ended", "holder gone"));
    EXPECT_EQ(PC::GetCount(), 0);
    Holder::spLog = nullptr;
}

TEST_F(TreeTest, ResourcesStayLockedWhileTheControllerLives)
{
    PC* controller = New();
    HandleObjectInfo record(String("locked.prop"));
    for (int i = 0; i < 12; ++i)
        controller->LockResource(&record);
    EXPECT_EQ(record.mLockCount, 12);
    // Grown by ten, then by its capacity.
    EXPECT_EQ(controller->mLockedResources.GetSize(), 12);
    EXPECT_EQ(controller->mLockedResources.GetCapacity(), 20);
    controller->ReleaseResources();
    EXPECT_EQ(record.mLockCount, 0);
    EXPECT_EQ(controller->mLockedResources.GetCapacity(), 20);
    controller->LockResource(&record);
    mControllers.clear();
    PC::DeleteUnreferenced();
    EXPECT_EQ(record.mLockCount, 0);
}

} // namespace
} // namespace animation_test
