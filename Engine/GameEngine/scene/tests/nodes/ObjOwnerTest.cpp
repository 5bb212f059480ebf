/*
 * Exercises the list of typed, named objects that a node owns: lookup with and without creation,
 * adding, removing and clearing. Objects are made through the meta class description of their
 * type, handed to the node as raw pointers and deleted by it. Module and Remover append to a
 * shared log in their destructors, so a test can compare the exact order of deletion. The fixture
 * empties that log before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "scene/nodes/Node.h"

namespace {

std::vector<std::string> gDeleted;

// Module-like object data: created through its description, logs its death.
template <int Kind>
struct Module {
    // Each kind reports its own name, so the two instantiations are separate types to the lookup
    // although their layout is the same.
    static const char* GetMetaTypeName() { return Kind == 0 ? "TestModuleA" : "TestModuleB"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycle<Module>::kTable;
        return description;
    }
    ~Module() { gDeleted.push_back(mTag); }
    // This default stays on objects that GetObjData creates, while Make replaces it.
    std::string mTag = Kind == 0 ? "new A" : "new B";
};
using ModuleA = Module<0>;
using ModuleB = Module<1>;

// A type whose description creates nothing (its owners make the objects).
struct OwnedOnly {
    static const char* GetMetaTypeName() { return "TestOwnedOnly"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycleOwned<OwnedOnly>::kTable;
        return description;
    }
};

// Removes a sibling entry of its owner while it is being deleted.
struct Remover {
    static const char* GetMetaTypeName() { return "TestRemover"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycle<Remover>::kTable;
        return description;
    }
    ~Remover()
    {
        gDeleted.push_back("remover");
        // The pointer is null unless a test sets it. The destructor runs while the owner is
        // deleting its entries, so this call re-enters the list that is being taken down.
        if (mpOwner)
            mpOwner->RemoveObjData<ModuleA>(Symbol("victim"));
    }
    Node* mpOwner = nullptr;
};

// New returns an untyped pointer, so the cast relies on the description belonging to T. The caller
// holds the raw result until AddObjData passes it to a node. T needs an mTag member, which is why
// Remover is created without this helper.
template <class T>
T* Make(const char* tag)
{
    auto* object = static_cast<T*>(GetMetaClassDescription<T>()->New());
    object->mTag = tag;
    return object;
}

class ObjOwnerTest : public ::testing::Test {
protected:
    void SetUp() override { gDeleted.clear(); }
};

} // namespace

TEST_F(ObjOwnerTest, LookupWithoutCreateAttachesNothingAndWithCreateExactlyOne)
{
    Ptr<Node> node = Node::Create();
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), nullptr);
    EXPECT_EQ(node->GetObjDataCount(), 0);
    ModuleA* created = node->GetObjData<ModuleA>(Symbol(), true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(node->GetObjDataCount(), 1);
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), true), created);
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), created);
    EXPECT_EQ(node->GetObjDataCount(), 1);
}

TEST_F(ObjOwnerTest, EntriesMatchByTypeAndName)
{
    Ptr<Node> node = Node::Create();
    // Attached first and under the same name as a, so the lookup for ModuleA has to pass over it
    // by type.
    ModuleB* b = node->AddObjData(Symbol(), Make<ModuleB>("b"));
    ModuleA* named = node->AddObjData(Symbol("Named"), Make<ModuleA>("named"));
    ModuleA* a = node->AddObjData(Symbol(), Make<ModuleA>("a"));
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), a);
    EXPECT_EQ(node->GetObjData<ModuleB>(Symbol(), false), b);
    // Added as "Named" and found as "named", so names match without regard to case.
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol("named"), false), named);
    EXPECT_EQ(node->GetObjData<ModuleB>(Symbol("named"), false), nullptr);
    // The first matching entry wins.
    node->AddObjData(Symbol(), Make<ModuleA>("second a"));
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), a);
    // The duplicate is kept as an entry of its own, although lookup by type and name does not
    // reach it.
    EXPECT_EQ(node->GetObjDataCount(), 4);
}

TEST_F(ObjOwnerTest, EmptyMatchingEntryGetsASecondEntryWhenCreating)
{
    Ptr<Node> node = Node::Create();
    // The type must be spelled out, since it cannot be deduced from nullptr.
    node->AddObjData<ModuleA>(Symbol(), nullptr);
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), nullptr);
    // A matching entry without an object counts as not found, so a new object is attached behind
    // it and the count goes from 1 to 2.
    ModuleA* created = node->GetObjData<ModuleA>(Symbol(), true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(node->GetObjDataCount(), 2);
    // The walk still ends at the empty first entry.
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), nullptr);
}

TEST_F(ObjOwnerTest, TypeWhoseDescriptionCreatesNothingGivesNull)
{
    Ptr<Node> node = Node::Create();
    // With no object to attach, the lookup must not leave an empty entry behind either.
    EXPECT_EQ(node->GetObjData<OwnedOnly>(Symbol(), true), nullptr);
    EXPECT_EQ(node->GetObjDataCount(), 0);
}

TEST_F(ObjOwnerTest, ClearDeletesTheLastAttachedFirst)
{
    Ptr<Node> node = Node::Create();
    node->AddObjData(Symbol(), Make<ModuleA>("first"));
    node->AddObjData(Symbol(), Make<ModuleB>("second"));
    node->AddObjData(Symbol("x"), Make<ModuleA>("third"));
    node->ClearObjData();
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(node->GetObjDataCount(), 0);
    EXPECT_EQ(node->GetFirstObjData(), nullptr);

    node->AddObjData(Symbol(), Make<ModuleA>("after clear"));
    gDeleted.clear();
    // Drops the only reference, so the node dies and deletes what it still owns. The entry added
    // after the clear shows that the list remained usable.
    node.reset();
    EXPECT_EQ(gDeleted, std::vector<std::string>{"after clear"});
}

TEST_F(ObjOwnerTest, RemoveDeletesOnlyTheMatchingEntry)
{
    Ptr<Node> node = Node::Create();
    node->AddObjData(Symbol(), Make<ModuleA>("a"));
    ModuleB* b = node->AddObjData(Symbol(), Make<ModuleB>("b"));
    // The type matches but the name does not, so nothing is deleted and the call reports false.
    EXPECT_FALSE(node->RemoveObjData<ModuleA>(Symbol("other")));
    EXPECT_TRUE(node->RemoveObjData<ModuleA>(Symbol()));
    EXPECT_EQ(gDeleted, std::vector<std::string>{"a"});
    EXPECT_EQ(node->GetObjDataCount(), 1);
    EXPECT_EQ(node->GetFirstObjData()->mpObj, b);
    // The removed entry was the head, so its successor must become the new head with no link back
    // to it.
    EXPECT_EQ(node->GetFirstObjData()->mpPrev, nullptr);
    EXPECT_EQ(node->GetObjData<ModuleA>(Symbol(), false), nullptr);
}

TEST_F(ObjOwnerTest, ObjectMayRemoveAnotherEntryWhileBeingDeleted)
{
    Ptr<Node> node = Node::Create();
    node->AddObjData(Symbol("victim"), Make<ModuleA>("victim"));
    node->AddObjData(Symbol(), Make<ModuleB>("b"));
    auto* remover = static_cast<Remover*>(GetMetaClassDescription<Remover>()->New());
    remover->mpOwner = node.get();
    // Attached last and therefore deleted first, while both other entries are still in the list.
    node->AddObjData(Symbol(), remover);
    node.reset();
    // Without the nested removal the order would be remover, b, victim. The victim goes early and
    // is logged once, so the clearing must not visit its entry again.
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"remover", "victim", "b"}));
}

TEST_F(ObjOwnerTest, AnonymousEntriesGetDistinctNames)
{
    Ptr<Node> node = Node::Create();
    node->AddObjDataAnonymous(Make<ModuleA>("one"));
    node->AddObjDataAnonymous(Make<ModuleA>("two"));
    const ObjOwner::ObjData* first = node->GetFirstObjData();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->mpNext, nullptr);
    EXPECT_NE(first->mName, first->mpNext->mName);
    EXPECT_EQ(first->mpObjDescription, GetMetaClassDescription<ModuleA>());

    const Symbol next = ObjOwner::MakeAnonymousName();
    char text[16];
    bool found = false;
    // The number in the name depends on how many were handed out earlier in the process, so the
    // test searches for it. A name is "anon" and eight upper-case hex digits: serial 26 gives
    // "anon0000001A". That takes 13 bytes with the terminator and fits the buffer. The upper bound
    // ends the search if the format does not match.
    for (unsigned serial = 1; serial < 100000 && !found; ++serial) {
        std::snprintf(text, sizeof(text), "anon%08X", serial);
        found = Symbol(text) == next;
    }
    EXPECT_TRUE(found);
}
