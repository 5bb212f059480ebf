/*
 * Supplies small concrete child, child-set and node classes, each with the meta description that
 * lets it be created, copied, stored and deleted by class. Template arguments give the type id and
 * class flags, so one template yields several distinct kinds. A node registers its two sets by
 * name and also lists them in a fixed order, and the graph tests rely on both. Helper functions
 * create and delete objects through their descriptions, and the child destructor counts deletions.
 */
#pragma once

#include <string>

#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/ids/DlgDescribe.h"

// Node and child kinds of the tests' own, for what no real kind shows yet:
// three child kinds in one set, a data kind, a node of neither category.
namespace dlg_test {

// Children deleted since the counter was last reset.
inline int gDeletedChildren = 0;

// One instantiation is one child class with its own name and description. The type id also selects
// the name, so only 100, 101 and 102 are valid arguments; 103 would index past the three names.
template <int kType>
class TestChild : public DlgChild {
public:
    TestChild() = default;
    TestChild(const TestChild&) = default;
    ~TestChild() override { ++gDeletedChildren; }
    // The leading colons are needed because this method hides the global function template of the
    // same name. Returning the derived description lets a child held as DlgChild be stored under
    // its own class.
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<TestChild>(); }
    int GetType() const override { return kType; }
    String GetTextLabel() const override { return "test child"; }
    Ptr<DlgChildClassInfo> GetClassInfo() const override { return Ptr<DlgChildClassInfo>(); }

    static const char* GetMetaTypeName()
    {
        static const char* const kNames[] = {"TestDlgChildA", "TestDlgChildB", "TestDlgChildC"};
        return kNames[kType - 100];
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        // Static because the class description keeps the addresses of these objects after the
        // function returns. Each instantiation has its own pair, so the three kinds do not share
        // member entries.
        static MetaMemberDescription sBase, sValue;
        description->mLifecycle = &MetaLifecyclePolymorphic<TestChild>::kTable;
        description->AddMember(&sBase, "Baseclass_DlgChild", DlgBaseOffset<TestChild, DlgChild>(),
                               eMetaMember_BaseClass, &::GetMetaClassDescription<DlgChild>);
        description->AddMember(&sValue, "mValue", DlgMemberOffset(&TestChild::mValue), 0,
                               &::GetMetaClassDescription<int>);
        return description;
    }

    int mValue = kType;
};

using TestChildA = TestChild<100>;
using TestChildB = TestChild<101>;
using TestChildC = TestChild<102>;

// Names plain DlgChild as its child class, which is what allows all three kinds in one set.
class TestChildSet : public DlgChildSet {
public:
    MetaClassDescription* GetChildMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<DlgChild>();
    }
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<TestChildSet>(); }

    static const char* GetMetaTypeName() { return "TestDlgChildSet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        static MetaMemberDescription sBase;
        description->mLifecycle = &MetaLifecyclePolymorphic<TestChildSet>::kTable;
        description->AddMember(&sBase, "Baseclass_DlgChildSet", DlgBaseOffset<TestChildSet, DlgChildSet>(),
                               eMetaMember_BaseClass, &::GetMetaClassDescription<DlgChildSet>);
        return description;
    }
};

// A node kind with two child sets: "choices" then "extras" in the kind's
// own order.
template <int kType, uint32_t kClassFlags>
class TestNode : public DlgNode {
public:
    TestNode() { Register(); }
    // Copies the sets and then registers again, so that the table refers to this object's sets and
    // not to those of the other node, which may be deleted first.
    TestNode(const TestNode& other) : DlgNode(other), mChoices(other.mChoices), mExtras(other.mExtras) { Register(); }

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<TestNode>(); }
    Flags GetClassFlags() const override { return Flags(kClassFlags); }
    int GetType() const override { return kType; }
    Ptr<DlgNodeClassInfo> GetClassInfo() const override { return Ptr<DlgNodeClassInfo>(); }
    // The returned count must agree with the number of sets added. Collecting outgoing ids follows
    // this order, so swapping the two lines would change the expected results.
    int GetChildSets(DCArray<Ptr<DlgChildSet>>& out) override
    {
        out.Add(Ptr<DlgChildSet>(&mChoices));
        out.Add(Ptr<DlgChildSet>(&mExtras));
        return 2;
    }

    static const char* GetMetaTypeName()
    {
        // Composed once and kept, since callers receive a bare pointer. Only the type id goes into
        // the name, so two kinds with equal type ids and different flags would share one name.
        static const char* const name = MetaComposeTemplateTypeName("TestDlgNode", {std::to_string(kType).c_str()});
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        static MetaMemberDescription sBase, sChoices, sExtras;
        description->mLifecycle = &MetaLifecyclePolymorphic<TestNode>::kTable;
        description->AddMember(&sBase, "Baseclass_DlgNode", DlgBaseOffset<TestNode, DlgNode>(), eMetaMember_BaseClass,
                               &::GetMetaClassDescription<DlgNode>);
        description->AddMember(&sChoices, "mChoices", MetaMemberOffset(&TestNode::mChoices), 0,
                               &::GetMetaClassDescription<TestChildSet>);
        description->AddMember(&sExtras, "mExtras", MetaMemberOffset(&TestNode::mExtras), 0,
                               &::GetMetaClassDescription<TestChildSet>);
        return description;
    }

    // Declaration order is construction order, and sets of child sets sort by creation, so the
    // choices must stay first.
    TestChildSet mChoices;
    TestChildSet mExtras;

private:
    // Runs in the constructor body, when both member sets already exist and their addresses are
    // final.
    void Register()
    {
        RegisterChildSet(Symbol("choices"), Ptr<DlgChildSet>(&mChoices));
        RegisterChildSet(Symbol("extras"), Ptr<DlgChildSet>(&mExtras));
    }
};

// An action kind of type 12 with child sets, a data kind like the Text node,
// and a kind of neither category.
using ActionNode = TestNode<12, 0x21>;
using DataNode = TestNode<15, 0x54>;
using PlainNode = TestNode<3, 0>;

// The caller owns the result until it is added to a set or deleted. The given id replaces whatever
// the new object started with.
template <class T>
T* MakeDlgObject(uint64_t id)
{
    T* object = static_cast<T*>(GetMetaClassDescription<T>()->New());
    object->GetID() = DlgObjID(id);
    return object;
}

template <class T>
void DeleteDlgObjectOf(T* object)
{
    // The description is chosen by the pointer's static type, so T has to be the object's real
    // class.
    GetMetaClassDescription<T>()->Delete(object);
}

} // namespace dlg_test
