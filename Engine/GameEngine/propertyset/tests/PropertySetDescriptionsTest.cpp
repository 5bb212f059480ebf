/*
 * Checks the type descriptions of property sets and the generic operations that run through them.
 * The first test reads names, flags and member order straight from the descriptions; the others
 * write sets to byte buffers with the fixture's Payload and read them back into fresh sets.
 * Between them they cover what is left out of the stream, how reading merges into a set that
 * already has keys, and sets that sit inside other data.
 */
#include "PropertySetTestSupport.h"

#include <cstring>
#include <string>

#include "meta/ToolProps.h"

using prop_test::Bytes;
using prop_test::PropertySetTest;

namespace {

// Follows the linked list from the first member, so the names come out in the order the
// description holds them, and the comparisons below check that order as well.
std::vector<std::string> MemberNames(MetaClassDescription* type)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.push_back(m->mName);
    return names;
}

TEST_F(PropertySetTest, DescriptionsNameTheRecordsAndTheirMembers)
{
    MetaClassDescription* set = GetMetaClassDescription<PropertySet>();
    EXPECT_EQ(std::string(set->mExtension), "prop");
    EXPECT_EQ(MetaClassDescription::FindByExtension("prop"), set);
    EXPECT_EQ(MemberNames(set), (std::vector<std::string>{"mPropVersion", "mPropertyFlags", "mParentList", "mKeyMap"}));
    MetaMemberDescription* keyMap = set->FindMember(String("mKeyMap"));
    ASSERT_NE(keyMap, nullptr);
    // The key map is described but skipped by the generic member walk. The set's own serialize
    // operation, checked at the end of this test, has to write the keys.
    EXPECT_TRUE(keyMap->mFlags & eMetaMember_NotSerialized);
    EXPECT_EQ(std::string(keyMap->GetMemberTypeDescription()->mTypeName),
              "IntrusiveSet<Symbol,PropertySet::KeyInfo,TagPropertyKeyInfoSet,less<Symbol>>");
    EXPECT_TRUE(keyMap->GetMemberTypeDescription()->mFlags & eMetaClass_NotSerialized);
    EXPECT_EQ(std::string(set->FindMember(String("mParentList"))->GetMemberTypeDescription()->mTypeName),
              "List<Handle<PropertySet>>");

    MetaClassDescription* key = GetMetaClassDescription<PropertySet::KeyInfo>();
    EXPECT_EQ(std::string(key->mTypeName), "PropertySet::KeyInfo");
    EXPECT_EQ(MemberNames(key), (std::vector<std::string>{"mKeyName", "mFlags", "mValue"}));
    EXPECT_TRUE(key->FindMember(String("mFlags"))->mFlags & eMetaMember_NotSerialized);
    // Comparing pointers is enough here, as both ways of asking must lead to the same description
    // object.
    EXPECT_EQ(key->FindMember(String("mValue"))->GetMemberTypeDescription(), GetMetaClassDescription<PropertyValue>());
    for (int id : {eMetaOpSerialize, eMetaOpSetObjectName, eMetaOpSetHandleObjectInfo, eMetaOpLoad})
        EXPECT_NE(set->GetOperation(id), nullptr) << id;
}

TEST_F(PropertySetTest, EmptyParentListIsOneZeroCountAndCopiesOfTheKeyMapAreEmpty)
{
    MetaClassDescription* listType = GetMetaClassDescription<PropertySet::ParentList>();
    PropertySet::ParentList list;
    MetaStreamMemory out;
    // The same operation writes or reads depending on the stream: a default MetaStreamMemory
    // collects bytes, one built over a buffer reads them.
    PerformMetaOperation(&list, listType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out);
    EXPECT_EQ(out.GetBytes(), (Bytes{0, 0, 0, 0}));
    const Bytes bytes = out.GetBytes();
    MetaStreamMemory in(bytes.data(), bytes.size());
    EXPECT_EQ(PerformMetaOperation(&list, listType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in),
              eMetaOp_Succeed);
    EXPECT_TRUE(list.empty());

    PropertySet& set = NewSet();
    set.SetKeyValue(Symbol("a"), 1, true);
    MetaClassDescription* mapType = GetMetaClassDescription<PropertySet::KeyMap>();
    // Raw, aligned memory with no object in it yet. CopyConstruct builds the map in place, so
    // Destroy has to be called by hand to match.
    alignas(PropertySet::KeyMap) unsigned char storage[sizeof(PropertySet::KeyMap)];
    mapType->CopyConstruct(storage, &set.mKeyMap);
    // Copying the map through its description gives an empty one and does not share or move the
    // keys. The source still has its one key afterwards.
    EXPECT_TRUE(reinterpret_cast<PropertySet::KeyMap*>(storage)->empty());
    mapType->Destroy(storage);
    EXPECT_EQ(set.GetNumKeys(false), 1);
}

TEST_F(PropertySetTest, WritingSetsTheVersionAndLeavesOutRunTimeParentsOnly)
{
    PropertySet& fresh = NewSet();
    // The first byte is the low byte of the version. Writing a new set gives 1 and also sets
    // mPropVersion on the set itself, while a version of 3 set beforehand is kept.
    EXPECT_EQ(Payload(fresh)[0], 1);
    EXPECT_EQ(fresh.mPropVersion, 1);
    PropertySet& three = NewSet();
    three.mPropVersion = 3;
    EXPECT_EQ(Payload(three)[0], 3);

    PropertySet& fileParent = NewSet();
    WriteFile("fileparent.prop", fileParent);
    PropertySet& runtime = NewSet();
    // This flag decides what is left out: of the two parents only the one loaded from a file is
    // stored. The set in memory keeps both, as the last check shows.
    runtime.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    PropertySet& set = NewSet();
    Handle<PropertySet> fromFile(String("fileparent.prop"));
    ASSERT_TRUE(set.AddParent(fromFile, false));
    ASSERT_TRUE(set.AddParent(runtime.GetHandle(), false));
    PropertySet& back = NewSet();
    EXPECT_EQ(ReadPayload(back, Payload(set)), eMetaOp_Succeed);
    ASSERT_EQ(back.GetParentList().size(), 1u);
    EXPECT_EQ(std::string(back.GetParentList().begin()->GetObjectName().c_str()), "fileparent.prop");
    EXPECT_EQ(set.GetParentList().size(), 2u);
}

TEST_F(PropertySetTest, ReadingAddsToWhatTheSetHolds)
{
    PropertySet& stored = NewSet();
    stored.SetKeyValue(Symbol("a"), 1, true);
    stored.SetKeyValue(Symbol("b"), String("file"), true);
    const Bytes bytes = Payload(stored);
    PropertySet& target = NewSet();
    target.SetKeyValue(Symbol("b"), 2.0f, true);
    target.SetKeyValue(Symbol("c"), 3, true);
    // Held before: b (float) and c. Read: a and b (String). The result is three keys, with a
    // added, c untouched and b taken over from the file together with its type.
    EXPECT_EQ(ReadPayload(target, bytes), eMetaOp_Succeed);
    EXPECT_EQ(target.GetNumKeys(false), 3);
    String s;
    EXPECT_TRUE(target.GetKeyValue(Symbol("b"), s, 0)); // type and value replaced
    EXPECT_EQ(std::string(s.c_str()), "file");
}

TEST_F(PropertySetTest, StoredToolPropertiesAreReadAndDropped)
{
    PropertySet& tools = NewSet();
    tools.SetKeyValue(Symbol("author"), String("someone"), true);
    // Four leading bytes, then a whole stored set, then one byte that belongs to whatever comes
    // next.
    Bytes bytes{0x05, 0, 0, 0};
    const Bytes set = Payload(tools);
    bytes.insert(bytes.end(), set.begin(), set.end());
    bytes.push_back(0xEE); // what follows in the stream
    MetaStreamMemory in(bytes.data(), bytes.size());
    ToolProps props;
    EXPECT_EQ(PerformMetaOperation(&props, GetMetaClassDescription<ToolProps>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &in),
              eMetaOp_Succeed);
    EXPECT_TRUE(props.mbHasProps);
    // Exactly the trailing byte is left, so the stored set was read to its end and no further,
    // even though its contents are dropped.
    EXPECT_EQ(in.GetRemaining(), 1u);
    // The set used for reading must not stay registered in the load pass once it is gone.
    EXPECT_EQ(PropertySet::GetLoadPassSetCount(), 0);
}

TEST_F(PropertySetTest, SetsStoredInsideSetsAndTheExtraSetAreRead)
{
    PropertySet& inner = NewSet();
    inner.SetKeyValue(Symbol("deep"), 7, true);
    PropertySet& outer = NewSet();
    // Stores a whole property set as the value of a key, so reading the outer set has to run the
    // set reader again for the inner one.
    outer.SetKeyValue(Symbol("inner"), inner, true);
    // The extra set is only read, never written: add one to what the writer made.
    const Bytes bytes = WithExtraSet(Payload(outer));

    PropertySet& back = NewSet();
    EXPECT_EQ(ReadPayload(back, bytes), eMetaOp_Succeed);
    PropertySet* nested = back.GetKeyValuePtr<PropertySet>(Symbol("inner"), false);
    ASSERT_NE(nested, nullptr);
    int deep = 0;
    EXPECT_TRUE(nested->GetKeyValue(Symbol("deep"), deep, 0));
    EXPECT_EQ(deep, 7);
}

} // namespace
