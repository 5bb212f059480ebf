/*
 * Exercises the property sets that a DlgObjectProps keeps by kind: making, finding, pruning,
 * deleting and copying them, writing and reading them, and handling the language line proxies
 * stored in them. The storage tests push an object through a byte buffer and look at which sets
 * come back, while a checksum of the object's state lets two objects be compared. Captured console
 * lines count as results too, both where a call must stay silent and where it must announce a
 * fallback.
 */
#include <gtest/gtest.h>

#include <set>

#include "dlg/props/DlgObjectProps.h"
#include "dlg/tests/DlgTestSupport.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace dlg_test {
namespace {

class DlgObjectPropsTest : public DlgTest {
protected:
    // Each call starts a fresh accumulator, so the checksums of two objects can be compared
    // directly.
    static uint32_t State(DlgObjectProps& props)
    {
        ObjectStateAccumulator state;
        PerformMetaOperation(&props, GetMetaClassDescription<DlgObjectProps>(), nullptr, eMetaOpObjectState,
                             &MetaOperation_ObjectState, &state);
        return state.mCrc;
    }
};

TEST_F(DlgObjectPropsTest, SetsAreMadeOnRequestAndMarkedByTheirKind)
{
    DlgObjectProps props;
    EXPECT_EQ(props.mFlags.mFlags, 0u);
    // The kinds are single bits: making all three gives 1 + 2 + 4 = 7 in the flag word, and
    // deleting kind 2 later leaves 5.
    for (int kind : {1, 2, 4}) {
        // Asked before GetProps, because that call creates the set and raises its flag.
        EXPECT_FALSE(props.HasProps(kind));
        Ptr<PropertySet> set = props.GetProps(kind);
        ASSERT_TRUE(set);
        EXPECT_EQ(props.GetProps(kind).get(), set.get());
        EXPECT_TRUE(props.HasProps(kind));
    }
    EXPECT_EQ(props.mFlags.mFlags, 7u);
    props.DeleteProps(2);
    EXPECT_FALSE(props.HasProps(2));
    EXPECT_EQ(props.mFlags.mFlags, 5u);
    // Kind 1 never got a key, so pruning drops its set. Kind 4 is given one first and survives the
    // same call.
    props.PruneProps(1);
    EXPECT_FALSE(props.HasProps(1));
    props.GetProps(4)->SetKeyValue(Symbol("kept"), 1, true);
    props.PruneProps(4);
    EXPECT_TRUE(props.HasProps(4));
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(DlgObjectPropsTest, AnEmptySetIsLeftOutOfTheWriteAndKept)
{
    DlgObjectProps fresh;
    DlgObjectProps props;
    PropertySet* user = props.GetProps(DlgObjectProps::eUserProps).get();
    const std::vector<uint8_t> bytes = Write(props);
    EXPECT_EQ(bytes, Write(fresh));
    // The pointer was taken before the write, so this shows that the very same set is still there,
    // not one remade afterwards.
    EXPECT_EQ(props.FindProps(DlgObjectProps::eUserProps), user);
    EXPECT_TRUE(props.HasProps(DlgObjectProps::eUserProps));
    // Gathering state is a second operation that has to pass over the empty set without dropping
    // it, hence the repeated check after it.
    EXPECT_EQ(State(props), State(fresh));
    EXPECT_TRUE(props.HasProps(DlgObjectProps::eUserProps));

    DlgObjectProps read;
    // Gives the target something to lose. The bytes carry no set, so the read must clear this one
    // instead of merging with it.
    read.GetProps(DlgObjectProps::eProductionProps)->SetKeyValue(Symbol("stale"), 1, true);
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.mFlags.mFlags, 0u);
    EXPECT_FALSE(read.FindProps(DlgObjectProps::eProductionProps));
}

TEST_F(DlgObjectPropsTest, StoredFlagsMakeAndReadTheSetsInKindOrder)
{
    DlgObjectProps props;
    props.GetProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("mood"), String("calm"), true);
    props.GetProps(DlgObjectProps::eProductionProps); // empty: not stored
    props.GetProps(DlgObjectProps::eLangProps)->SetKeyValue(Symbol("line"), 42, true);
    const std::vector<uint8_t> bytes = Write(props);

    DlgObjectProps read;
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    // User (1) and language (4) only: the empty production set's bit 2 does not reach the stored
    // flags.
    EXPECT_EQ(read.mFlags.mFlags, 5u);
    ASSERT_TRUE(read.FindProps(DlgObjectProps::eUserProps));
    ASSERT_TRUE(read.FindProps(DlgObjectProps::eLangProps));
    EXPECT_FALSE(read.FindProps(DlgObjectProps::eProductionProps));
    String mood;
    EXPECT_TRUE(read.FindProps(DlgObjectProps::eUserProps)->GetKeyValue(Symbol("mood"), mood, 0));
    EXPECT_EQ(mood, "calm");
    int line = 0;
    EXPECT_TRUE(read.FindProps(DlgObjectProps::eLangProps)->GetKeyValue(Symbol("line"), line, 0));
    EXPECT_EQ(line, 42);
    // The sets are read one after another, so a mix-up in order would show as a key turning up in
    // the wrong set.
    EXPECT_FALSE(read.FindProps(DlgObjectProps::eUserProps)->ExistKey(Symbol("line"), false));
    DlgObjectProps fresh;
    EXPECT_NE(State(read), State(fresh));
}

TEST_F(DlgObjectPropsTest, ANonKindGetsTheSharedFallbackSetAnnounced)
{
    DlgObjectProps a, b;
    // 3 combines two kind bits, while 0 and 8 match no kind, so all three values take the fallback
    // path.
    Ptr<PropertySet> first = a.GetProps(3);
    Ptr<PropertySet> second = b.GetProps(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(a.mFlags.mFlags, 0u);
    EXPECT_EQ(b.mFlags.mFlags, 0u);
    EXPECT_FALSE(a.HasProps(3));
    // Deleting by a non-kind must leave the shared set alone, as the next line shows. It is also
    // silent: the three expected lines come from the three GetProps calls.
    a.DeleteProps(3);
    EXPECT_EQ(b.GetProps(8).get(), first.get());
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"DlgObjectProps: 3 names no property kind; the shared fallback set is used",
                                        "DlgObjectProps: 0 names no property kind; the shared fallback set is used",
                                        "DlgObjectProps: 8 names no property kind; the shared fallback set is used"}));
}

TEST_F(DlgObjectPropsTest, CopiesHoldTheirOwnSets)
{
    DlgObjectProps source;
    source.GetProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("mood"), 3, true);
    DlgObjectProps copy(source);
    ASSERT_TRUE(copy.FindProps(DlgObjectProps::eUserProps));
    EXPECT_NE(copy.FindProps(DlgObjectProps::eUserProps), source.FindProps(DlgObjectProps::eUserProps));
    int mood = 0;
    EXPECT_TRUE(copy.FindProps(DlgObjectProps::eUserProps)->GetKeyValue(Symbol("mood"), mood, 0));
    EXPECT_EQ(mood, 3);
    // Empties the source after the copy was made; a copy that leaned on the source's sets would
    // lose its own here.
    source.DeleteAllProps();
    EXPECT_TRUE(copy.HasProps(DlgObjectProps::eUserProps));
}

TEST_F(DlgObjectPropsTest, OnlyLineProxyKeysAreRemoved)
{
    DlgObjectProps props;
    PropertySet* user = props.GetProps(DlgObjectProps::eUserProps).get();
    // The three values all hold 17, so only the type of the value can mark the line proxy for
    // removal.
    user->SetKeyValue(Symbol("line"), LanguageResProxy(17), true);
    user->SetKeyValue(Symbol("count"), 17, true);
    user->SetKeyValue(Symbol("word"), ULong32(17), true);
    PropertySet* production = props.GetProps(DlgObjectProps::eProductionProps).get();
    // The same key in another kind shows that removing by kind stays within that kind's set.
    // RemoveAllLanguageKeys then reaches this one.
    production->SetKeyValue(Symbol("line"), LanguageResProxy(18), true);

    props.RemoveLanguageKeys(DlgObjectProps::eUserProps, true);
    EXPECT_FALSE(user->ExistKey(Symbol("line"), false));
    EXPECT_TRUE(user->ExistKey(Symbol("count"), false));
    EXPECT_TRUE(user->ExistKey(Symbol("word"), false));
    EXPECT_TRUE(production->ExistKey(Symbol("line"), false));
    props.RemoveAllLanguageKeys(false);
    EXPECT_FALSE(production->ExistKey(Symbol("line"), false));
}

TEST_F(DlgObjectPropsTest, LineProxiesAreFoundThroughParents)
{
    PropertySet parent;
    parent.SetKeyValue(Symbol("inherited"), LanguageResProxy(5), true);
    parent.SetKeyValue(Symbol("shadowed"), LanguageResProxy(6), true);
    parent.SetKeyValue(Symbol("plain"), 6, true);
    Handle<PropertySet> hParent = parent.GetHandle();

    DlgObjectProps props;
    PropertySet* user = props.GetProps(DlgObjectProps::eUserProps).get();
    // Overrides the parent's proxy 6 under the same key, so the collection must yield 7 in its
    // place and 5 from the parent.
    user->SetKeyValue(Symbol("shadowed"), LanguageResProxy(7), true);
    ASSERT_TRUE(user->AddParent(hParent, false));

    Set<Ptr<LanguageResProxy>> found;
    props.CollectAllLanguageResources(found);
    std::multiset<uint32_t> ids;
    for (const Ptr<LanguageResProxy>& proxy : found)
        ids.insert(uint32_t(proxy->mID));
    EXPECT_EQ(ids, (std::multiset<uint32_t>{5, 7}));
    // Looks the proxy up by the address of the parent's stored value, so the collected entry has
    // to be that object and not a copy.
    EXPECT_TRUE(
        found.count(Ptr<LanguageResProxy>(parent.GetKeyValuePtr<LanguageResProxy>(Symbol("inherited"), false))));
    // The parent is a local object, so the link is taken down while both sets still exist.
    user->UnlinkFromParents();
}

TEST_F(DlgObjectPropsTest, TheLineProxyIsAStoredWordWithEmptyTextSoFar)
{
    MetaClassDescription* type = GetMetaClassDescription<LanguageResProxy>();
    EXPECT_STREQ(type->mFirstMember->mName, "mID");
    EXPECT_STREQ(type->mFirstMember->GetMemberTypeDescription()->mTypeName, "unsigned long");
    LanguageResProxy proxy(0x01020304);
    // Four bytes, lowest first, although the member's type is named unsigned long.
    EXPECT_EQ(Write(proxy), (std::vector<uint8_t>{4, 3, 2, 1}));
    LanguageResProxy read;
    EXPECT_EQ(Read(read, Write(proxy)), eMetaOp_Succeed);
    EXPECT_EQ(uint32_t(read.mID), 0x01020304u);
    // Starts with text in it, so an empty result proves that the operation wrote to the string.
    String text = "old";
    EXPECT_EQ(type->GetOperation(eMetaOpToString)(&proxy, type, nullptr, &text), eMetaOp_Succeed);
    EXPECT_TRUE(text.empty());
}

} // namespace
} // namespace dlg_test
