/*
 * Runs the dialog context visitors over hand-made node, child and dialog instances, with no
 * executor behind them. The visit for each node kind leads to the general VisitNodeInstance, where
 * a visitor does its own work: it calls a list of callbacks, records the nodes that match its
 * criteria, or copies properties into one set. Visitors and instances are reference counted, so
 * several tests check that a visit gives back the reference it was passed. The finder also acts on
 * the run, through the instance's halt flag and transition queue.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgTransitionQueue.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/graph/DlgTestKinds.h"
#include "dlg/tests/runtime/DlgQueued.h"
#include "dlg/visitors/DlgVisitorNodeCallback.h"
#include "dlg/visitors/DlgVisitorNodeFinderCrit.h"
#include "dlg/visitors/DlgVisitorPropCollector.h"
#include "resource/HandleObjectInfo.h"

namespace dlg_test {
namespace {

// The run time's objects, as far as visitors see them.
using dlg_test::Queued;

// The test picks the node, the id and the queue. The node is not owned and may be null, which
// stands for one that is gone.
class FakeNodeInstance : public DlgNodeInstance {
public:
    FakeNodeInstance(DlgNode* node, int id, bool* gone = nullptr)
        : DlgNodeInstance(DlgContext(), Handle<Dlg>(), WeakPointer<DlgNode>(node)), mpGone(gone)
    {
        // Set after the base is built, so the tests can expect fixed ids in what the visitors
        // report.
        miUniqueID = id;
    }
    ~FakeNodeInstance() override
    {
        // Tells the test that the last reference was dropped; the flag has to outlive the
        // instance.
        if (mpGone)
            *mpGone = true;
    }
    int Update() override { return eCompleted; }
    // Null unless a test sets one, which gives the case of a run without a queue.
    DlgTransitionQueue* GetTransitionQueue() override { return mpQueue; }

    DlgTransitionQueue* mpQueue = nullptr;
    bool* mpGone;
};

class FakeChildInstance : public DlgChildInstance {
public:
    explicit FakeChildInstance(DlgChild* child = nullptr)
        : DlgChildInstance(DlgContext(), Handle<Dlg>(), WeakPointer<DlgNode>(), DlgObjID()), mpChild(child)
    {
    }
    // Answers from the pointer given, since the base gets a null parent and a default id and has
    // nothing to find a child by.
    DlgChild* GetChild() const override { return mpChild; }
    DlgChild* mpChild;
};

class FakeInstance : public DlgInstance {
public:
    FakeInstance() : DlgInstance(DlgContext(), Handle<Dlg>(), DlgObjID::GetNullID()) {}
};

// Records what it is called with; removes itself from its list when asked.
class RecordingCallback : public FunctionBase {
public:
    RecordingCallback(std::string name, std::vector<std::string>* calls, Callbacks* removeFrom = nullptr)
        : mName(std::move(name)), mpCalls(calls), mpRemoveFrom(removeFrom)
    {
    }
    // Equality is identity, so a list that compares callbacks this way takes out this one and not
    // another with the same name.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription* description) override
    {
        // The cast holds only if the value really is of this type, which the check of the
        // description confirms.
        const auto* visited = static_cast<const DlgNodeAndInstanceID*>(value);
        EXPECT_EQ(description, GetMetaClassDescription<DlgNodeAndInstanceID>());
        // Writes the name, the node's type and the instance's id, as in "first 12 21".
        mpCalls->push_back(mName + " " + std::to_string(visited->mpNode->GetType()) + " " +
                           std::to_string(visited->mInstanceID));
        // Has to stay the last step: the removal may destroy this callback, so no member can be
        // used after it.
        if (mpRemoveFrom)
            mpRemoveFrom->Delete(this);
    }
    std::string mName;
    std::vector<std::string>* mpCalls;
    Callbacks* mpRemoveFrom;
};

// Passes on what reaches the general visit, to see the kinds' visits forward.
class ForwardSeen : public DlgContextVisitor {
public:
    // Stores plain pointers and takes no reference, so the count checked after the visits is not
    // raised by the list.
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override { mSeen.push_back(instance.get()); }
    std::vector<DlgNodeInstance*> mSeen;
};

// The nodes belong to the fixture and so outlive the instances that the tests make for them. The
// expected values below show type 12 for mAction and 15 for mData.
class DlgVisitorsTest : public DlgTest {
protected:
    ActionNode mAction;
    DataNode mData;
    PlainNode mPlain;
};

TEST_F(DlgVisitorsTest, EveryKindsVisitGoesOnToTheGeneralNodeVisit)
{
    using Visit = void (DlgContextVisitor::*)(Ptr<DlgNodeInstance>);
    const Visit visits[] = {
        &DlgContextVisitor::VisitCancelChoices, &DlgContextVisitor::VisitChoices,  &DlgContextVisitor::VisitConditional,
        &DlgContextVisitor::VisitChore,         &DlgContextVisitor::VisitExchange, &DlgContextVisitor::VisitExit,
        &DlgContextVisitor::VisitIdle,          &DlgContextVisitor::VisitJump,     &DlgContextVisitor::VisitLogic,
        &DlgContextVisitor::VisitNotes,         &DlgContextVisitor::VisitScript,   &DlgContextVisitor::VisitSequence,
        &DlgContextVisitor::VisitParallel,      &DlgContextVisitor::VisitStart,    &DlgContextVisitor::VisitWait,
        &DlgContextVisitor::VisitText,          &DlgContextVisitor::VisitMarker,
    };
    Ptr<ForwardSeen> visitor(new ForwardSeen);
    Ptr<DlgNodeInstance> instance(new FakeNodeInstance(&mAction, 1));
    // A call through a member pointer is still virtual, so each kind's visit ends in the override
    // of ForwardSeen.
    for (Visit visit : visits)
        ((*visitor).*visit)(instance);
    // There are 17 visits in the table and each must arrive exactly once; a visit added there
    // needs this number raised.
    EXPECT_EQ(visitor->mSeen, std::vector<DlgNodeInstance*>(17, instance.get()));
    // Each visit got a reference of its own by value; the one left is the test's.
    EXPECT_EQ(instance->GetRefCount(), 1);
    // The base counts nothing; the others of its visits do nothing.
    visitor->VisitInstance(Ptr<DlgInstance>(new FakeInstance));
    visitor->VisitChildInstance(Ptr<DlgChildInstance>(new FakeChildInstance()));
    EXPECT_EQ(visitor->GetVisitCount(), 0);
}

TEST_F(DlgVisitorsTest, TheCallbackVisitorCallsItsCallbacksInOrderAndOneMayRemoveItself)
{
    Ptr<DlgContextVisitor> made = DlgVisitorNodeCallbackFactory::Get().Create();
    // Borrowed from made, which has to stay alive for as long as this pointer is used.
    auto* visitor = static_cast<DlgVisitorNodeCallback*>(made.get());
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor->GetRefCount(), 1);
    EXPECT_EQ(visitor->mCallbacks.GetCount(), 0);
    std::vector<std::string> calls;
    visitor->mCallbacks.Add(new RecordingCallback("first", &calls));
    // Gets the very list it is in, so it takes itself out while the list is being walked.
    visitor->mCallbacks.Add(new RecordingCallback("once", &calls, &visitor->mCallbacks));
    visitor->mCallbacks.Add(new RecordingCallback("last", &calls));

    bool gone = false;
    visitor->VisitChoices(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mAction, 21, &gone)));
    // The visit let go of the only reference it was given.
    EXPECT_TRUE(gone);
    visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mData, 22)));
    // The removal of "once" in the first visit must not make the walk skip "last"; the second
    // visit then finds two callbacks.
    EXPECT_THAT(calls, testing::ElementsAre("first 12 21", "once 12 21", "last 12 21", "first 15 22", "last 15 22"));

    // A node that is gone calls nothing; the visit still counts, as does a
    // dialog instance's.
    calls.clear();
    Ptr<DlgNodeInstance> orphan(new FakeNodeInstance(nullptr, 23));
    visitor->VisitNodeInstance(orphan);
    EXPECT_EQ(orphan->GetRefCount(), 1);
    Ptr<DlgInstance> dialog(new FakeInstance);
    visitor->VisitInstance(dialog);
    EXPECT_EQ(dialog->GetRefCount(), 1);
    EXPECT_TRUE(calls.empty());
    // Two visits with a node, one with the node gone and one of a dialog instance.
    EXPECT_EQ(visitor->GetVisitCount(), 4);
}

// Lets go of the visitor that calls it.
class ReleasingCallback : public FunctionBase {
public:
    // Points to the test's own pointer, so the call can drop the last outside reference in the
    // middle of a visit.
    explicit ReleasingCallback(Ptr<DlgContextVisitor>* holder) : mpHolder(holder) {}
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void*, MetaClassDescription*) override { mpHolder->reset(); }
    Ptr<DlgContextVisitor>* mpHolder;
};

TEST_F(DlgVisitorsTest, ACallbackMayLetGoOfTheLastReferenceToItsVisitor)
{
    Ptr<DlgContextVisitor> holder = DlgVisitorNodeCallbackFactory::Get().Create();
    // Not to be used after the visit below, which lets the visitor go; the checks read just holder
    // and calls.
    auto* visitor = static_cast<DlgVisitorNodeCallback*>(holder.get());
    std::vector<std::string> calls;
    visitor->mCallbacks.Add(new ReleasingCallback(&holder));
    visitor->mCallbacks.Add(new RecordingCallback("after", &calls));
    visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mAction, 5)));
    // The walk ends its list before the visitor goes (the sanitizer sees
    // any use after).
    EXPECT_FALSE(holder);
    // The second callback still runs although the first has dropped the reference, so the walk has
    // to finish on a visitor that is kept alive until then.
    EXPECT_THAT(calls, testing::ElementsAre("after 12 5"));
}

TEST_F(DlgVisitorsTest, TheFinderRecordsEveryMatchWithItsDialogInVisitingOrder)
{
    // Lives on the stack, so it must not be put into a Ptr, which would delete it on letting go.
    // False turns stop-at-match off.
    DlgVisitorNodeFinderCrit finder(false);
    finder.mCriteria.AddClassID(12);
    mAction.GetID() = DlgObjID(70);
    DlgTransitionQueue queue;
    // Records of the dialogs' names; nothing loads them.
    const Handle<Dlg> first(HandleObjectInfo::Create(String("first.dlog"), GetMetaClassDescription<Dlg>(), nullptr));
    const Handle<Dlg> second(HandleObjectInfo::Create(String("second.dlog"), GetMetaClassDescription<Dlg>(), nullptr));
    std::vector<Ptr<FakeNodeInstance>> instances;
    // The casts give the list one element type. The order is a match, a miss, the same match again
    // and a node that is gone.
    for (DlgNode* node : {static_cast<DlgNode*>(&mAction), static_cast<DlgNode*>(&mPlain),
                          static_cast<DlgNode*>(&mAction), static_cast<DlgNode*>(nullptr)}) {
        // The size is read before the vector grows, so the ids run from 0 to 3.
        instances.emplace_back(new FakeNodeInstance(node, int(instances.size())));
        // The size is 1 just after the first instance is added, so that one gets first.dlog and
        // the other three second.dlog.
        instances.back()->SetDlgHandle(instances.size() == 1 ? first : second);
        instances.back()->mpQueue = &queue;
        // The count is kept in the object, so a second Ptr made from the plain pointer shares it;
        // it must be back at 1 after the visit.
        finder.VisitNodeInstance(Ptr<DlgNodeInstance>(instances.back().get()));
        EXPECT_EQ(instances.back()->GetRefCount(), 1);
    }
    // The same node found twice gives two records, told apart by their dialogs.
    ASSERT_EQ(finder.mResults.size(), 2u);
    EXPECT_EQ(finder.mResults[0].mID, DlgObjID(70));
    EXPECT_STREQ(finder.mResults[0].mDlg.GetObjectName().c_str(), "first.dlog");
    EXPECT_EQ(finder.mResults[1].mID, DlgObjID(70));
    EXPECT_STREQ(finder.mResults[1].mDlg.GetObjectName().c_str(), "second.dlog");
    // Without stop-at-match the run goes on.
    for (const Ptr<FakeNodeInstance>& instance : instances)
        EXPECT_FALSE(instance->mbHaltRequested);
    EXPECT_TRUE(Queued(queue).empty());
    // Misses and missing nodes are counted as well.
    EXPECT_EQ(finder.GetVisitCount(), 4);
}

TEST_F(DlgVisitorsTest, StopAtMatchHaltsTheRunAfterTheNodeFound)
{
    Ptr<DlgContextVisitor> made = DlgVisitorNodeFinderCritFactory::Get().Create();
    auto* finder = static_cast<DlgVisitorNodeFinderCrit*>(made.get());
    ASSERT_TRUE(finder->mbStopAtMatch);
    EXPECT_TRUE(finder->mResults.empty());
    // The checks below show that mData matches this flag and mAction does not.
    finder->mCriteria.mClassFlags = Flags(0x4);

    DlgTransitionQueue queue;
    Ptr<FakeNodeInstance> action(new FakeNodeInstance(&mAction, 1));
    Ptr<FakeNodeInstance> data(new FakeNodeInstance(&mData, 2));
    Ptr<FakeNodeInstance> noQueue(new FakeNodeInstance(&mData, 3));
    action->mpQueue = &queue;
    data->mpQueue = &queue;
    finder->VisitText(Ptr<DlgNodeInstance>(action.get()));
    // A miss leaves both the instance and the queue alone.
    EXPECT_FALSE(action->mbHaltRequested);
    EXPECT_TRUE(Queued(queue).empty());
    finder->VisitText(Ptr<DlgNodeInstance>(data.get()));
    EXPECT_TRUE(data->mbHaltRequested);
    // A match flags the instance and also queues one entry, of kind 4 at priority 2000.
    EXPECT_THAT(Queued(queue), testing::ElementsAre(testing::Pair(4, 2000)));
    // A context without a queue still gets its halt flag.
    finder->VisitText(Ptr<DlgNodeInstance>(noQueue.get()));
    EXPECT_TRUE(noQueue->mbHaltRequested);
    // The finder goes on recording when it is visited again after a stop; the third instance has
    // no queue, so the queue still holds one entry.
    EXPECT_EQ(finder->mResults.size(), 2u);
    EXPECT_EQ(Queued(queue).size(), 1u);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(finder->GetVisitCount(), 3);
}

TEST_F(DlgVisitorsTest, ThePropertyCollectorTakesTheFilteredKeysOfItsKindOnly)
{
    Ptr<DlgContextVisitor> made = DlgVisitorPropCollectorFactory::Get().Create();
    auto* collector = static_cast<DlgVisitorPropCollector*>(made.get());
    // User properties unless told otherwise.
    EXPECT_EQ(collector->mPropsKind, DlgObjectProps::eUserProps);
    // The handle refers to the collector's own filter set, so keys put into mKeyFilter take effect
    // through it.
    EXPECT_EQ(collector->mhKeyFilter.GetObject(), &collector->mKeyFilter);

    mAction.mDlgObjectProps.GetProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("mood"), 3, true);
    mAction.mDlgObjectProps.GetProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("pace"), 1.5f, true);
    // Kept under the other kind of properties, so it must not show up while user properties are
    // collected.
    mAction.mDlgObjectProps.GetProps(DlgObjectProps::eProductionProps)->SetKeyValue(Symbol("take"), 9, true);
    TestChildA child;
    child.mDlgObjectProps.GetProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("tone"), String("low"), true);
    TestChildA plainChild;

    collector->VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mAction, 1)));
    collector->VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mPlain, 2)));
    // A node that is gone, like the child that is missing below, adds no keys but still counts as
    // a visit.
    collector->VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(nullptr, 3)));
    Ptr<DlgChildInstance> childInstance(new FakeChildInstance(&child));
    collector->VisitChildInstance(childInstance);
    EXPECT_EQ(childInstance->GetRefCount(), 1);
    collector->VisitChildInstance(Ptr<DlgChildInstance>(new FakeChildInstance(&plainChild)));
    collector->VisitChildInstance(Ptr<DlgChildInstance>(new FakeChildInstance()));
    Set<Symbol> keys;
    collector->mCollected.GetKeys(keys, false);
    // Keys from nodes and children end up in one set; with an empty filter every user key is
    // taken.
    EXPECT_EQ(keys, (Set<Symbol>{Symbol("mood"), Symbol("pace"), Symbol("tone")}));
    int mood = 0;
    EXPECT_TRUE(collector->mCollected.GetKeyValue(Symbol("mood"), mood, 0));
    EXPECT_EQ(mood, 3);
    // Three node visits and three child visits.
    EXPECT_EQ(collector->GetVisitCount(), 6);

    // With keys in the filter only those are taken; production properties
    // when asked for them.
    DlgVisitorPropCollector filtered;
    // The values 0.0 and 0 differ from the node's 1.5 and 9, yet both keys get through in the end,
    // so a filter goes by key and not by value.
    filtered.mKeyFilter.SetKeyValue(Symbol("pace"), 0.0f, true);
    filtered.mKeyFilter.SetKeyValue(Symbol("take"), 0, true);
    filtered.VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mAction, 1)));
    filtered.VisitChildInstance(Ptr<DlgChildInstance>(new FakeChildInstance(&child)));
    keys.clear();
    filtered.mCollected.GetKeys(keys, false);
    // mood and tone are not in the filter; take is, but it is a production property and the kind
    // is still user.
    EXPECT_EQ(keys, (Set<Symbol>{Symbol("pace")}));
    filtered.mPropsKind = DlgObjectProps::eProductionProps;
    filtered.VisitNodeInstance(Ptr<DlgNodeInstance>(new FakeNodeInstance(&mAction, 1)));
    keys.clear();
    filtered.mCollected.GetKeys(keys, false);
    // What was collected before stays when the kind changes, so pace is still there beside take.
    EXPECT_EQ(keys, (Set<Symbol>{Symbol("pace"), Symbol("take")}));
    // The visited objects keep their own properties.
    EXPECT_EQ(mAction.mDlgObjectProps.FindProps(DlgObjectProps::eUserProps)->GetNumKeys(false), 2);
}

TEST_F(DlgVisitorsTest, EachFactoryIsOneObjectMakingNewVisitors)
{
    EXPECT_EQ(&DlgVisitorNodeCallbackFactory::Get(), &DlgVisitorNodeCallbackFactory::Get());
    const DlgContextVisitorFactory& factory = DlgVisitorNodeFinderCritFactory::Get();
    Ptr<DlgContextVisitor> a = factory.Create();
    Ptr<DlgContextVisitor> b = factory.Create();
    // Both visitors are alive at this point, so different addresses do mean two objects.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetVisitCount(), 0);
    EXPECT_NE(dynamic_cast<DlgVisitorNodeFinderCrit*>(b.get()), nullptr);
    // The temporary visitor lives until the end of this statement, so the cast still looks at a
    // live object.
    EXPECT_NE(dynamic_cast<DlgVisitorPropCollector*>(DlgVisitorPropCollectorFactory::Get().Create().get()), nullptr);
}

} // namespace
} // namespace dlg_test
