// The small descriptions of the registration unit: members, flags, operations
// and the values their New makes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/nodes/DlgNodeInstanceParallel.h"
#include "dlg/nodes/DlgNodeInstanceSequence.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "propertyset/PropertySet.h"
#include "registration/filters/FilterArea.h"
#include "registration/filters/StringFilter.h"
#include "renderobjects/meshobject/MeshObjectEnums.h"
#include "renderobjects/text/TextAlignmentType.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightType.h"
#include "typedesc/movie/MovieCaptureInfo.h"

namespace {

// One expected member. A null type skips the type comparison, as the pointer members of Agent
// need.
struct MemberRow {
    const char* mName;
    uint32_t mFlags;
    MetaClassDescription* mType; // null: not checked
};

struct EnumRow {
    const char* mName;
    int32_t mValue;
    uint32_t mFlags;
};

class SmallDescriptions : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<>(); }
};

// Walks the rows and the member list in step, so order and number must match as well as content. A
// failed ASSERT returns from this helper only; the calling test continues.
void ExpectMembers(MetaClassDescription* d, std::initializer_list<MemberRow> rows)
{
    MetaMemberDescription* m = d->mFirstMember;
    for (const MemberRow& row : rows) {
        ASSERT_NE(m, nullptr) << d->mTypeName << ": no member " << row.mName;
        EXPECT_STREQ(m->mName, row.mName) << d->mTypeName;
        // The TypeResolved bit is masked off, so a row matches whether or not the member's type
        // has been resolved yet.
        EXPECT_EQ(m->mFlags & ~uint32_t(eMetaMember_TypeResolved), row.mFlags) << d->mTypeName << "::" << row.mName;
        if (row.mType) {
            EXPECT_EQ(m->GetMemberTypeDescription(), row.mType) << d->mTypeName << "::" << row.mName;
        }
        m = m->mNext;
    }
    // The rows are used up, so anything left in the list is a member that the test does not know.
    EXPECT_EQ(m, nullptr) << d->mTypeName << ": more members than listed";
}

// Compares named values in list order, which need not be numeric order: mType of an exchange entry
// lists 2 before 1. A FindMember that found nothing arrives here as null and stops the helper at
// once.
void ExpectEnum(MetaMemberDescription* m, std::initializer_list<EnumRow> rows)
{
    ASSERT_NE(m, nullptr);
    MetaEnumDescription* e = m->GetEnumValues();
    for (const EnumRow& row : rows) {
        ASSERT_NE(e, nullptr) << m->mName << ": no value " << row.mName;
        EXPECT_STREQ(e->mName, row.mName) << m->mName;
        EXPECT_EQ(e->mValue, row.mValue) << row.mName;
        EXPECT_EQ(e->mFlags, row.mFlags) << row.mName;
        e = e->mNext;
    }
    EXPECT_EQ(e, nullptr) << m->mName << ": more values than listed";
}

// The operation ids from the head of the list.
std::vector<int> Operations(MetaClassDescription* d)
{
    // The order is kept, so comparing with a whole vector also pins the order in which operations
    // are listed.
    std::vector<int> ids;
    for (MetaOperationDescription* o = d->mFirstOperation; o; o = o->mNext)
        ids.push_back(o->mId);
    return ids;
}

uint32_t ClassFlags(MetaClassDescription* d)
{
    // The Initialized bit is masked off, leaving the flags that the expected values name.
    return d->mFlags & ~uint32_t(eMetaClass_Initialized);
}

// The int a description's New gives for a one-int holder.
int NewInt(MetaClassDescription* d)
{
    // Reads the first int of the object, so it suits only types that hold their int at the very
    // start. If New gives null the result is -1, which matches neither 0 nor 4, the values
    // expected by the callers. EXPECT is used because the fatal macros need a function that
    // returns void.
    void* object = d->New();
    EXPECT_NE(object, nullptr);
    const int value = object ? *static_cast<int*>(object) : -1;
    d->Delete(object);
    return value;
}

MetaClassDescription* Int()
{
    return GetMetaClassDescription<int>();
}

TEST_F(SmallDescriptions, RenderSettingHolders)
{
    MetaClassDescription* alignment = GetMetaClassDescription<TextAlignmentType>();
    EXPECT_EQ(Operations(alignment), (std::vector<int>{eMetaOpFromString, eMetaOpThirtyFour, eMetaOpFour}));
    ExpectMembers(alignment, {{"mAlignmentType", 0, Int()}});
    EXPECT_EQ(NewInt(alignment), 0);

    MetaClassDescription* light = GetMetaClassDescription<LightType>();
    // Checks one operation by lookup, leaving the rest of this type's list open, unlike the exact
    // comparisons around it.
    EXPECT_NE(light->GetOperation(eMetaOpFromString), nullptr);
    ExpectMembers(light, {{"mLightType", 0, Int()}});

    MetaClassDescription* facing = GetMetaClassDescription<CameraFacingTypes>();
    EXPECT_EQ(Operations(facing), (std::vector<int>{eMetaOpFour}));
    ExpectMembers(facing, {{"mCameraFacingType", 0, Int()}});
    EXPECT_EQ(NewInt(facing), 0);

    MetaClassDescription* ztest = GetMetaClassDescription<ZTestFunction>();
    EXPECT_EQ(Operations(ztest), (std::vector<int>{eMetaOpThirtyFour, eMetaOpFour}));
    ExpectMembers(ztest, {{"mZTestType", 0, Int()}});
    // The other holders made here start at 0, while this one starts at 4, so zero-filled memory
    // would not do: New has to run the type's construction.
    EXPECT_EQ(NewInt(ztest), 4);
    // The holder is a single int, so a plain int can serve as its storage. Starting from 0 shows
    // that Construct itself writes the 4.
    int constructed = 0;
    ztest->Construct(&constructed);
    EXPECT_EQ(constructed, 4);
}

TEST_F(SmallDescriptions, IdleDefaults)
{
    MetaClassDescription* transition = GetMetaClassDescription<IdleTransitionSettings>();
    EXPECT_EQ(Operations(transition), (std::vector<int>{eMetaOpObjectState, eMetaOpSerialize, eMetaOpThirtyFour,
                                                        eMetaOpFortySix, eMetaOpFour}));
    ExpectMembers(transition,
                  {{"mTransitionTime", 0, GetMetaClassDescription<float>()}, {"mTransitionStyleDummy", 0, Int()}});

    // The three transition members share one type, so their names and positions are all that tells
    // them apart.
    MetaClassDescription* slot = GetMetaClassDescription<IdleSlotDefaults>();
    EXPECT_EQ(Operations(slot), (std::vector<int>{eMetaOpScriptUnlock, eMetaOpScriptLock}));
    ExpectMembers(slot, {{"mTransitionInDefault", 0, transition},
                         {"mTransitionDefault", 0, transition},
                         {"mTransitionOutDefault", 0, transition},
                         {"mBasePriority", 0, Int()},
                         {"mSlotFriendlyName", 0, GetMetaClassDescription<Symbol>()}});
}

TEST_F(SmallDescriptions, MovieCaptureInfo)
{
    MetaClassDescription* capture = GetMetaClassDescription<MovieCaptureInfo>();
    EXPECT_EQ(Operations(capture), (std::vector<int>{eMetaOpFour}));
    // Performed with a null object and still expected to succeed, so the handler must not depend
    // on having one.
    EXPECT_EQ(PerformMetaOperation(nullptr, capture, nullptr, eMetaOpFour, nullptr, nullptr), eMetaOp_Succeed);
    ExpectMembers(capture,
                  {{"mFPS", 0, Int()}, {"mCType", 0, GetMetaClassDescription<MovieCaptureInfo::EnumCompressorType>()}});
    MovieCaptureInfo source;
    source.mFPS = 24;
    source.mCType.mVal = MovieCaptureInfo::EnumCompressorType::eIV50;
    MovieCaptureInfo copy;
    // The declaration has already constructed copy, so that object is destroyed before
    // CopyConstruct builds another in the same storage. The destructor at the end of the scope
    // then finds exactly one live object. The same order is used for the filter types below.
    capture->Destroy(&copy);
    capture->CopyConstruct(&copy, &source);
    EXPECT_EQ(copy.mFPS, 24);
    EXPECT_EQ(copy.mCType.mVal, MovieCaptureInfo::EnumCompressorType::eIV50);
}

TEST_F(SmallDescriptions, DialogConditions)
{
    MetaClassDescription* condition = GetMetaClassDescription<DlgCondition>();
    // New gives null for this type: it is described so that the conditions below can name it as
    // their base, not so that it can be made by itself.
    EXPECT_EQ(ClassFlags(condition), 0x8u);
    EXPECT_TRUE(Operations(condition).empty());
    ExpectMembers(condition, {{"Baseclass_DlgObjIDOwner", 0x30, GetMetaClassDescription<DlgObjIDOwner>()}});
    EXPECT_EQ(condition->New(), nullptr);

    ExpectMembers(GetMetaClassDescription<DlgConditionRule>(),
                  {{"Baseclass_DlgCondition", 0x10, condition}, {"mRule", 0, GetMetaClassDescription<Rule>()}});
    ExpectMembers(GetMetaClassDescription<DlgConditionInput>(), {{"Baseclass_DlgCondition", 0x10, condition}});

    MetaClassDescription* time = GetMetaClassDescription<DlgConditionTime>();
    // The int members listed with flag 0x40 in these tests are the ones that carry named values,
    // each checked with ExpectEnum afterwards.
    ExpectMembers(time, {{"Baseclass_DlgCondition", 0x10, condition},
                         {"mDurationClass", 0x40, Int()},
                         {"mSeconds", 0, GetMetaClassDescription<float>()}});
    ExpectEnum(time->FindMember(String("mDurationClass")), {{"eIndefinitely", 2, 0}, {"eTimed", 1, 0}});
    // Listed before mSeconds although it lies after it in the object.
    EXPECT_GT(time->FindMember(String("mDurationClass"))->mOffset, time->FindMember(String("mSeconds"))->mOffset);
    // Unlike its base, this condition can be made; Delete pairs with New.
    void* made = time->New();
    EXPECT_NE(made, nullptr);
    time->Delete(made);
    for (MetaClassDescription* d :
         {GetMetaClassDescription<DlgConditionRule>(), time, GetMetaClassDescription<DlgConditionInput>()})
        EXPECT_TRUE(Operations(d).empty()) << d->mTypeName;
}

TEST_F(SmallDescriptions, DialogRunTimeRecords)
{
    // Two nested types share the name ElemInstanceData. The sequence's record has a use count
    // beside the element's ID, while the parallel's has the ID alone.
    MetaClassDescription* sequence = GetMetaClassDescription<DlgNodeInstanceSequence::ElemInstanceData>();
    ExpectMembers(sequence, {{"mElemID", 0, GetMetaClassDescription<DlgObjID>()}, {"miCurNumUsesRemaining", 0, Int()}});
    EXPECT_TRUE(Operations(sequence).empty());
    // Made zeroed: a record stored before its count was set writes 0, not
    // whatever the memory held.
    auto* record = static_cast<DlgNodeInstanceSequence::ElemInstanceData*>(sequence->New());
    // A null result must end the test here, since the next line reads through the pointer.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->miCurNumUsesRemaining, 0);
    sequence->Delete(record);

    MetaClassDescription* parallel = GetMetaClassDescription<DlgNodeInstanceParallel::ElemInstanceData>();
    ExpectMembers(parallel, {{"mElemID", 0, GetMetaClassDescription<DlgObjID>()}});
    EXPECT_TRUE(Operations(parallel).empty());
}

TEST_F(SmallDescriptions, DialogDataRecords)
{
    MetaClassDescription* entry = GetMetaClassDescription<DlgNodeExchange::Entry>();
    ExpectMembers(entry, {{"mID", 0, Int()}, {"mType", 0x40, Int()}});
    ExpectEnum(entry->FindMember(String("mType")), {{"eNote", 2, 0}, {"eLine", 1, 0}});
    EXPECT_TRUE(Operations(entry).empty());

    MetaClassDescription* criteria = GetMetaClassDescription<DlgNodeCriteria>();
    // Both thresholds have the same type, so swapping them would show only in their names. The
    // rows therefore also fix which one comes first.
    ExpectMembers(criteria, {{"mTestType", 0, GetMetaClassDescription<DlgNodeCriteria::EnumTestT>()},
                             {"mFlagsThreshold", 0, GetMetaClassDescription<DlgNodeCriteria::EnumThresholdT>()},
                             {"mCriteriaThreshold", 0, GetMetaClassDescription<DlgNodeCriteria::EnumThresholdT>()},
                             {"mDefaultResult", 0, GetMetaClassDescription<DlgNodeCriteria::EnumDefaultResultT>()},
                             {"mClassFlags", 0, GetMetaClassDescription<Flags>()},
                             {"mClassIDs", 0, GetMetaClassDescription<Set<int>>()}});
    EXPECT_TRUE(Operations(criteria).empty());

    MetaClassDescription* element = GetMetaClassDescription<DlgNodeSequence::Element>();
    EXPECT_EQ(ClassFlags(element), 0x8u);
    EXPECT_TRUE(Operations(element).empty());
    ExpectMembers(element, {{"Baseclass_DlgChild", 0x10, GetMetaClassDescription<DlgChild>()},
                            {"mRepeat", 0x40, Int()},
                            {"mPlayPosition", 0x40, Int()}});
    // The stored value is not the repeat count: eOne is 2 and eSix is 7, one more than the name
    // says, because 1 stands for eIndefinitely. eMaxPlusOne is 8, one past eSix, and is the only
    // value here with a flag.
    ExpectEnum(element->FindMember(String("mRepeat")), {{"eOne", 2, 0},
                                                        {"eTwo", 3, 0},
                                                        {"eThree", 4, 0},
                                                        {"eFour", 5, 0},
                                                        {"eFive", 6, 0},
                                                        {"eSix", 7, 0},
                                                        {"eIndefinitely", 1, 0},
                                                        {"eMaxPlusOne", 8, 0x20}});
    ExpectEnum(element->FindMember(String("mPlayPosition")),
               {{"eUnspecified", 1, 0}, {"eFirst", 2, 0}, {"eLast", 3, 0}});

    MetaClassDescription* exit = GetMetaClassDescription<DlgNodeExit>();
    EXPECT_EQ(ClassFlags(exit), 0x8u);
    EXPECT_TRUE(Operations(exit).empty());
    // The exit node adds no member of its own; the base is the whole list.
    ExpectMembers(exit, {{"Baseclass_DlgNode", 0x10, GetMetaClassDescription<DlgNode>()}});
}

TEST_F(SmallDescriptions, TextFilters)
{
    MetaClassDescription* area = GetMetaClassDescription<FilterArea>();
    EXPECT_EQ(ClassFlags(area), 0u);
    // FilterArea has no file extension of its own.
    EXPECT_EQ(area->mExtension, nullptr);
    EXPECT_TRUE(Operations(area).empty());
    ExpectMembers(area, {{"mText", 0, GetMetaClassDescription<String>()}});
    auto* made = static_cast<FilterArea*>(area->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->mText.empty());
    // The text is changed from its empty default, so a copy that was merely default-constructed
    // would fail the comparison below.
    made->mText = "spoiler";
    FilterArea copy;
    area->Destroy(&copy);
    area->CopyConstruct(&copy, made);
    EXPECT_EQ(copy.mText, String("spoiler"));
    area->Delete(made);

    MetaClassDescription* filter = GetMetaClassDescription<StringFilter>();
    EXPECT_EQ(ClassFlags(filter), 0u);
    EXPECT_TRUE(Operations(filter).empty());
    ExpectMembers(filter, {{"mFilterStrings", 0, GetMetaClassDescription<Set<String>>()}});
    StringFilter source;
    // Two strings go in, so a count of 2 in the copy shows that the content came across and not
    // just an empty set.
    source.mFilterStrings.insert(String("a"));
    source.mFilterStrings.insert(String("b"));
    auto* copied = static_cast<StringFilter*>(filter->New());
    ASSERT_NE(copied, nullptr);
    // New has already constructed the object. Destroying it first lets CopyConstruct build in the
    // same memory, and Delete then again receives a live object.
    filter->Destroy(copied);
    filter->CopyConstruct(copied, &source);
    EXPECT_EQ(copied->mFilterStrings.size(), 2u);
    filter->Delete(copied);
}

TEST_F(SmallDescriptions, SceneAgent)
{
    MetaClassDescription* agent = GetMetaClassDescription<Agent>();
    const std::vector<int> operations = Operations(agent);
    // A count of three together with three successful lookups fixes the exact set of operations
    // while leaving their order free.
    EXPECT_EQ(operations.size(), 3u);
    for (int id : {eMetaOpScriptLock, eMetaOpScriptUnlock, eMetaOpGetObjectName})
        EXPECT_NE(agent->GetOperation(id), nullptr) << id;
    // mpNode and mpScene are given without a type, so just their names, flags and places are
    // checked.
    ExpectMembers(agent, {{"mName", 0, GetMetaClassDescription<String>()},
                          {"mNameSymbol", 0, GetMetaClassDescription<Symbol>()},
                          {"mpNode", 0, nullptr},
                          {"mpScene", 0, nullptr},
                          {"mhAgentProps", 0, GetMetaClassDescription<Handle<PropertySet>>()},
                          {"mAgentTransientProps", 0, GetMetaClassDescription<PropertySet>()},
                          {"mhRuntimeProps", 0, GetMetaClassDescription<Handle<PropertySet>>()},
                          {"mbHidden", 0, GetMetaClassDescription<bool>()},
                          {"mbReferenced", 0, GetMetaClassDescription<bool>()},
                          {"mScriptLockCount", 0, Int()}});
}

// The running CRC of ObjectState applied to the object.
uint32_t State(void* object, MetaClassDescription* type, MetaOpResult* result = nullptr)
{
    // The CRC starts at a known nonzero value, so a caller can tell an untouched state from a
    // computed one, and two calls can be compared because both start alike.
    // MetaOperation_ObjectState is handed over as the fallback for types without an operation of
    // their own.
    ObjectStateAccumulator state;
    state.mCrc = 0x1234;
    const MetaOpResult r =
        PerformMetaOperation(object, type, nullptr, eMetaOpObjectState, &MetaOperation_ObjectState, &state);
    if (result)
        *result = r;
    return state.mCrc;
}

// Checks that the state of a KeyInfo is that of the value it holds, for both ways in which the
// holder can store one.
TEST_F(SmallDescriptions, KeyInfoStateReachesTheValueWhereverItIsStored)
{
    MetaClassDescription* keyType = GetMetaClassDescription<PropertySet::KeyInfo>();

    int small = 77;
    PropertySet::KeyInfo inlineKey(Symbol("small"));
    ASSERT_TRUE(inlineKey.mValue.Set(&small, Int()));
    // Pins the premise: if the holder's inline room changed, the test would stop here or at the
    // opposite check below instead of covering one kind of storage twice.
    ASSERT_TRUE(inlineKey.mValue.IsInline());

    // Larger than the holder's inline room.
    Map<String, String> large;
    large[String("one")] = String("1");
    large[String("two")] = String("2");
    MetaClassDescription* arrayType = GetMetaClassDescription<Map<String, String>>();
    PropertySet::KeyInfo pointerKey(Symbol("large"));
    ASSERT_TRUE(pointerKey.mValue.Set(&large, arrayType));
    ASSERT_FALSE(pointerKey.mValue.IsInline());

    // Starts as Fail, so the success checked below must have been written by the call.
    MetaOpResult result = eMetaOp_Fail;
    // Equal CRCs mean that the key adds nothing of its own, such as its name, to the state.
    EXPECT_EQ(State(&inlineKey, keyType, &result), State(&small, Int()));
    EXPECT_EQ(result, eMetaOp_Succeed);
    // Two untouched states would also be equal, so this shows that the value really changed the
    // CRC.
    EXPECT_NE(State(&inlineKey, keyType), 0x1234u);
    EXPECT_EQ(State(&pointerKey, keyType, &result), State(&large, arrayType));
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_NE(State(&pointerKey, keyType), 0x1234u);

    PropertySet::KeyInfo empty(Symbol("empty"));
    // With no value set there is nothing to pass the operation on to: the CRC keeps its starting
    // value and the result is NotImplemented, not Fail.
    EXPECT_EQ(State(&empty, keyType, &result), 0x1234u);
    EXPECT_EQ(result, eMetaOp_NotImplemented);
}

} // namespace
