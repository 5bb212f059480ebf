/*
 * Checks how a Scene is written to bytes and read back, and how the line-based text description
 * used here is turned into a Scene. A scene is either described as text and built by
 * BuildSceneFromText or filled in by hand. Payload then gives its bytes, and Serialize reads such
 * bytes into a second scene through a MetaStreamMemory. The first two tests go through a file in
 * the mounted folder and a Handle instead. Failure cases compare the captured log lines as well as
 * the result, so the log must be cleared before each case. The last tests stay with the text
 * description and look at the keys it stores.
 */
#include <algorithm>
#include <cstring>

#include "Authoring/SceneText.h"
#include "core/checksum/CRC32.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "meta/tests/SerializeThroughDescription.h"
#include "scene/agents/AgentKeys.h"
#include "scene/SceneDescriptions.h"
#include "scene/tests/SceneTestSupport.h"

using scene_test::Line;
using scene_test::Lines;
using scene_test::SceneTest;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

namespace {

// Must be spelled like the last word of the "key float 2.5 Weight" lines, because the text
// description uses the rest of the line after the value as the key name.
const Symbol kWeight("Weight");

// Two routes are offered: WriteDescribed puts a file in the mounted folder for a Handle to load by
// name, while Payload and Serialize work on bytes in memory.
class SceneFileTest : public SceneTest {
protected:
    // Writes the described scene into the mounted folder under its name.
    void WriteDescribed(const char* name, const std::string& text)
    {
        Scene scene;
        std::string error;
        // A failed ASSERT leaves just this helper, not the calling test, so the callers check the
        // loaded scene for null before they use it.
        ASSERT_TRUE(BuildSceneFromText(text, scene, error)) << error;
        ASSERT_TRUE(WriteSceneFile(scene, FolderFile(name)));
    }

    // The callers pass a stream built over existing bytes and a new scene, so here the call fills
    // the scene from the stream.
    static MetaOpResult Serialize(Scene& scene, MetaStream& stream)
    {
        return velmora_test::SerializeThroughDescription(scene, stream);
    }
    // The scene is not const because a write may take borrowed parent links off its records for a
    // while and put them back.
    static Bytes Payload(Scene& scene) { return velmora_test::PayloadOf(scene); }

    static float KeyOf(Scene::AgentInfo& record, Symbol key)
    {
        // No test stores -1, so a lookup that leaves the value alone shows up as a mismatch. The
        // lookup also reaches keys in parent sets: the referencing test reads "Colour" through two
        // levels with it.
        float value = -1.0f;
        record.mAgentSceneProps.GetKeyValue<float>(key, value, 1);
        return value;
    }
};

TEST_F(SceneFileTest, ARoundTripDropsTransientRecordsAndKeepsADuplicateNameListedButNotIndexed)
{
    // The transient Gull stands between two records of the same name, so dropping it must leave
    // both neighbours and their order intact.
    WriteDescribed("Dock.scene", "# three records\n"
                                 "name Dock.scene\n"
                                 "hidden 1\n"
                                 "aftereffects 1\n"
                                 "agent Crate\n"
                                 "key float 2.5 Weight\n"
                                 "agent Gull\n"
                                 "transient\n"
                                 "agent Crate\n"
                                 "key float 7 Weight\n");
    Scene* scene = Handle<Scene>(String("Dock.scene")).GetObject();
    ASSERT_NE(scene, nullptr);

    EXPECT_EQ(RecordNames(*scene), (Names{"Crate", "Crate"}));
    // Both records called Crate are reached by walking the list, since a lookup by name can give
    // just one of them.
    Scene::AgentInfo* first = scene->GetAgentList().GetHead();
    Scene::AgentInfo* second = Scene::AgentInfoList::Next(first);
    // The lookup gives the Crate listed first, the one with weight 2.5. The later one with weight
    // 7 does not replace it.
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Crate")), first);
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Gull")), nullptr);
    EXPECT_EQ(first->mAgentNameSymbol, Symbol("Crate"));
    EXPECT_EQ(KeyOf(*first, kWeight), 2.5f);
    EXPECT_EQ(KeyOf(*second, kWeight), 7.0f);
    // Loading makes records but no live agents; the scene is not initialized at this point, as
    // checked below.
    EXPECT_FALSE(first->mpAgent);

    EXPECT_TRUE(scene->mbHidden);
    EXPECT_TRUE(scene->mLook.mbAfterEffectEnabled);
    // Never in the file: they keep the values a new scene has.
    EXPECT_EQ(scene->mTimeScale, 1.0f);
    EXPECT_FALSE(scene->mbActive);
    EXPECT_FALSE(scene->IsInitialized());

    String name;
    // The operation answers through its last argument. The description is asked for the name, and
    // the answer is the scene's own name with "Scene: " in front.
    PerformMetaOperation(scene, GetMetaClassDescription<Scene>(), nullptr, eMetaOpGetObjectName,
                         &MetaOperation_GetObjectName, &name);
    EXPECT_EQ(name, String("Scene: Dock.scene"));
    // Starts at 0 so that the 1 checked below must have been stored by the operation.
    float length = 0.0f;
    PerformMetaOperation(scene, GetMetaClassDescription<Scene>(), nullptr, eMetaOpGetLength, &MetaOperation_GetLength,
                         &length);
    EXPECT_EQ(length, 1.0f);
}

TEST_F(SceneFileTest, RecordsInheritingTransientFromAParentSetAreDroppedToo)
{
    PropertySet& temporary = NewSet("Temporary.prop");
    // The flag sits on the parent set and not on the records, so a check of each record's own keys
    // alone would miss it.
    temporary.SetKeyValue<bool>(AgentKeys::kSceneTransient, true, true);
    // Transient and lasting records alternate: Rope is the head of the list and Buoy lies inside
    // it, so both kinds of removal are covered and Post and Net must remain in that order.
    WriteDescribed("Pier.scene", "name Pier.scene\n"
                                 "agent Rope\nparent Temporary.prop\n"
                                 "agent Post\n"
                                 "agent Buoy\nparent Temporary.prop\n"
                                 "agent Net\n");
    Scene* scene = Handle<Scene>(String("Pier.scene")).GetObject();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RecordNames(*scene), (Names{"Post", "Net"}));
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Rope")), nullptr);
}

TEST_F(SceneFileTest, MembersAndReferencesComeBackAsWritten)
{
    // Made before the handle below asks for this name, so that the reference has a scene to point
    // to.
    NewScene("Shared.scene");
    Scene scene;
    scene.mName = "Street.scene";
    scene.mLook.mGlowClearColor = Color(0.25f, 0.5f, 0.75f, 1.0f);
    scene.mLook.m2DShadowBIntensity = 0.3f;
    scene.mLook.mFXLevelsWhite = 0.9f;
    scene.mReferencedScenes.Add(HandleLock<Scene>(Handle<Scene>(String("Shared.scene"))));
    const Bytes bytes = Payload(scene);
    // Sampled after the write and while the written scene still holds its reference, so the
    // difference checked at the end comes from the read alone: n locks here mean n + 1 there.
    const int32_t locks = scene.mReferencedScenes[0].GetHandleObjectInfo()->mLockCount;

    Scene read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(Serialize(read, in), eMetaOp_Succeed);
    EXPECT_FALSE(in.HasFailed());
    // Nothing may be left over: the read has to take exactly the bytes that the write produced.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(read.mName, String("Street.scene"));
    EXPECT_EQ(read.mLook.mGlowClearColor.g, 0.5f);
    EXPECT_EQ(read.mLook.m2DShadowBIntensity, 0.3f);
    EXPECT_EQ(read.mLook.mFXLevelsWhite, 0.9f);
    ASSERT_EQ(read.mReferencedScenes.GetSize(), 1);
    // Case is ignored because names can come back lower-cased; a later test writes "Module.prop"
    // and reads "module.prop".
    EXPECT_TRUE(read.mReferencedScenes[0].GetObjectName().IsEqualNoCase(String("Shared.scene")));
    // The reference read holds its lock, as the written one does.
    EXPECT_EQ(read.mReferencedScenes[0].GetHandleObjectInfo()->mLockCount, locks + 1);
}

// A scene laid out byte by byte as the format has it: colours stand as four
// bare floats like the other plain values, only the text, the reference list
// and the record list are blocks.
TEST_F(SceneFileTest, AHandWrittenSceneWithBareColoursReads)
{
    Bytes bytes;
    // Numbers go in with the lowest byte first: 18 becomes 12 00 00 00 in hex.
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    // Copies the bit pattern instead of converting the value, so 0.5f, which is 0x3F000000, is
    // stored as 00 00 00 3F.
    auto f32 = [&u32](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    // A bool takes one byte and is stored as the character '1' or '0', not as the number 1 or 0.
    auto flag = [&bytes](bool v) { bytes.push_back(v ? '1' : '0'); };
    const std::string name = "Pier.scene";
    flag(false);                    // mbHidden
    // A block's size counts its own four bytes. "Pier.scene" has 10 characters, so the size is 4 +
    // 4 + 10 = 18, followed by the length 10 and the characters without a terminator.
    u32(uint32_t(8 + name.size())); // mName, a block
    u32(uint32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    // The same rule gives 8 for an empty list: four bytes of size and four of count.
    u32(8); // mReferencedScenes: a block holding the count 0
    u32(0);
    flag(true);                              // mbAfterEffectEnabled
    for (float c : {0.1f, 0.2f, 0.3f, 0.4f}) // mGlowClearColor
        f32(c);
    flag(true); // mb2DShadowEnabled
    // In order: m2DShadowSize, m2DShadowCIntensity, m2DShadowBIntensity, m2DShadowZMin and
    // m2DShadowZMax. The last one is the 9 checked below.
    for (float v : {2.0f, 0.5f, 0.25f, -1.0f, 9.0f})
        f32(v);
    flag(true);                              // mFXColorActive
    for (float c : {0.6f, 0.7f, 0.8f, 0.9f}) // mFXColor
        f32(c);
    f32(0.75f);  // mFXColorOpacity
    flag(false); // mFXLevelsActive
    // mFXLevelsBlack, mFXLevelsWhite and mFXLevelsIntensity, the last being the 1.5 checked below.
    for (float v : {0.05f, 0.95f, 1.5f})
        f32(v);
    u32(8); // the record list: a block holding the count 0
    u32(0);

    Scene read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(Serialize(read, in), eMetaOp_Succeed);
    EXPECT_FALSE(in.HasFailed());
    // All 107 bytes must be used up. If a colour were read as a block, its first float would be
    // taken for a size and everything behind it would shift.
    EXPECT_EQ(in.GetRemaining(), 0u);
    // Reading a well-formed scene must not log anything.
    EXPECT_TRUE(CapturedLines().empty());
    EXPECT_EQ(read.mName, String("Pier.scene"));
    EXPECT_EQ(read.mLook.mGlowClearColor, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read.mLook.m2DShadowZMax, 9.0f);
    EXPECT_EQ(read.mLook.mFXColor, Color(0.6f, 0.7f, 0.8f, 0.9f));
    EXPECT_EQ(read.mLook.mFXColorOpacity, 0.75f);
    EXPECT_EQ(read.mLook.mFXLevelsIntensity, 1.5f);
    // Written back, the same bytes.
    EXPECT_EQ(Payload(read), bytes);

    // The fingerprint follows the same layout: each serialized member's name
    // and its type's fingerprint after the blocked marker.
    auto fingerprint = [](MetaClassDescription* d) {
        return MetaClassDescription::GetSerializedVersionInfo(d)->mVersionCrc;
    };
    // Kept as a std::string with its own length because the fingerprint bytes added below may be
    // zero, which would end a C string early.
    std::string crcBytes("\xFF\xFF\xFF\xFF", 4);
    // Adds the name without a terminator and then the fingerprint, lowest byte first: 0x2144DF1C
    // goes in as 1C DF 44 21.
    auto member = [&crcBytes](const char* memberName, uint32_t fp) {
        crcBytes += memberName;
        for (int i = 0; i < 4; ++i)
            crcBytes += char(fp >> (8 * i));
    };
    // Used for the bool and the float members alike, so the fingerprint does not tell these two
    // types apart.
    const uint32_t plain = 0x2144DF1Cu;
    const uint32_t color = fingerprint(GetMetaClassDescription<Color>());
    // The checksum depends on the order of these calls, which must follow the byte layout above.
    // The record list ends the bytes but adds nothing here, so a change to it would not alter the
    // fingerprint.
    member("mbHidden", plain);
    member("mName", fingerprint(GetMetaClassDescription<String>()));
    member("mReferencedScenes", fingerprint(GetMetaClassDescription<DCArray<HandleLock<Scene>>>()));
    member("mbAfterEffectEnabled", plain);
    member("mGlowClearColor", color);
    for (const char* m : {"mb2DShadowEnabled", "m2DShadowSize", "m2DShadowCIntensity", "m2DShadowBIntensity",
                          "m2DShadowZMin", "m2DShadowZMax", "mFXColorActive"})
        member(m, plain);
    member("mFXColor", color);
    for (const char* m :
         {"mFXColorOpacity", "mFXLevelsActive", "mFXLevelsBlack", "mFXLevelsWhite", "mFXLevelsIntensity"})
        member(m, plain);
    EXPECT_EQ(fingerprint(GetMetaClassDescription<Scene>()), CRC32(0, crcBytes.data(), crcBytes.size()));
}

TEST_F(SceneFileTest, AnEmptyRecordListIsABlockHoldingOnlyTheCountZero)
{
    Scene scene;
    scene.mName = "Empty.scene";
    const Bytes bytes = Payload(scene);
    // Guards the subtraction below, which would wrap around for a shorter payload.
    ASSERT_GE(bytes.size(), 8u);
    uint32_t tail[2];
    // The record list is the last thing written, so with no records its size and count are the
    // final eight bytes. They are copied out because that offset need not be aligned.
    std::memcpy(tail, bytes.data() + bytes.size() - 8, 8);
    EXPECT_EQ(tail[0], 8u);
    EXPECT_EQ(tail[1], 0u);
}

// A record list that cannot be read fails the read and leaves no records,
// with a line saying why; nothing is made from a count the block cannot hold.
TEST_F(SceneFileTest, ABadRecordBlockFailsTheReadCleanly)
{
    Scene empty;
    empty.mName = "Bad.scene";
    // A scene with the same name and otherwise new values has the same bytes up to the record
    // count, and without records that count is the last four bytes. The offset therefore also
    // holds for the scene with records below, as long as both names agree.
    const size_t countOffset = Payload(empty).size() - 4;
    Scene scene;
    std::string error;
    // Two records, so the true count in the good bytes is 2.
    ASSERT_TRUE(BuildSceneFromText("name Bad.scene\nagent Crate\nkey float 1 Weight\nagent Barrel\n", scene, error));
    const Bytes good = Payload(scene);

    struct Case {
        const char* mLabel;
        Bytes mBytes;
        Lines mLines;
    };
    // 0x10000000 is the 268435456 in the expected message. It must be refused by comparing it with
    // the block size, before a record is made.
    Bytes hugeCount = good;
    const uint32_t huge = 0x10000000;
    std::memcpy(hugeCount.data() + countOffset, &huge, 4);
    // A count of 3 over two records lets Crate and Barrel be read before the third one fails, so
    // this case shows that records already read are removed again.
    Bytes oneMore = good;
    const uint32_t three = 3;
    std::memcpy(oneMore.data() + countOffset, &three, 4);
    // With three bytes cut off the end, the count of 2 can still be read but a block size of 123
    // no longer fits, and the read stops at the first record instead of the last.
    const Bytes truncated(good.begin(), good.end() - 3);
    const Case cases[] = {
        {"count beyond the block",
         hugeCount,
         {Line{0, "", "Scene \"Bad.scene\": 268435456 agent records do not fit their block in \"\"."}}},
        {"one record more than the block holds",
         oneMore,
         {Line{0, "", "Scene \"Bad.scene\": agent record 3 of 3 cannot be read from \"\"."}}},
        {"the file ends inside the record block",
         truncated,
         {Line{0, "FileSystem", "MetaStream: bad block size 123 in \"\"."},
          Line{0, "", "Scene \"Bad.scene\": agent record 1 of 2 cannot be read from \"\"."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Without this, the lines of the case before would be compared with those of this one.
        mCapture.Clear();
        Scene read;
        MetaStreamMemory in(c.mBytes.data(), c.mBytes.size());
        EXPECT_EQ(Serialize(read, in), eMetaOp_Fail);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_TRUE(read.GetAgentList().IsEmpty());
        // The index by name has to be emptied with the list, or it would still lead to a record
        // that is gone.
        EXPECT_EQ(read.FindAgentInfo(Symbol("Crate")), nullptr);
        EXPECT_EQ(CapturedLines(), c.mLines);
    }
}

// Writing a scene whose records draw from a referenced scene writes only
// each record's own keys, and the links are there again afterwards.
TEST_F(SceneFileTest, WritingAReferencingSceneWritesOnlyTheRecordsOwnKeys)
{
    const Symbol kColour("Colour");
    // Three levels are built from the bottom up: the Lamp in Base.scene holds "Colour" 3, the one
    // in Shared.scene adds "Weight" 2 and the one in the street adds "Height" 4.
    Scene& base = NewScene("Base.scene");
    base.AddAgent("Lamp", Handle<PropertySet>())->mAgentSceneProps.SetKeyValue<float>(kColour, 3.0f, true);
    Scene& shared = NewScene("Shared.scene");
    Scene::AgentInfo* middle = shared.AddAgent("Lamp", Handle<PropertySet>());
    middle->mhReferenceScene = base.GetHandle();
    middle->mAgentSceneProps.SetKeyValue<float>(kWeight, 2.0f, true);
    // Links this record to the one in Base.scene by making that record's properties its parent.
    // This has to be in place for the street's lamp to reach "Colour" through it.
    Scene::ApplyReferenceChain(middle);

    Scene street;
    street.mName = "Street.scene";
    Scene::AgentInfo* lamp = street.AddAgent("Lamp", Handle<PropertySet>());
    lamp->mhReferenceScene = shared.GetHandle();
    lamp->mAgentSceneProps.SetKeyValue<float>(Symbol("Height"), 4.0f, true);
    Scene::ApplyReferenceChain(lamp);
    // Shows that the chain really supplies the key before the write; otherwise its absence from
    // the file would prove nothing.
    ASSERT_EQ(KeyOf(*lamp, kColour), 3.0f);

    const Bytes bytes = Payload(street);

    // The links are back on every level.
    ASSERT_EQ(lamp->mAgentSceneProps.GetParentList().size(), 1u);
    // Compares addresses: the parent must be the very set inside the Shared.scene record, not a
    // copy with the same keys.
    EXPECT_EQ(lamp->mAgentSceneProps.GetParentList().begin()->GetObject(), &middle->mAgentSceneProps);
    ASSERT_EQ(middle->mAgentSceneProps.GetParentList().size(), 1u);
    EXPECT_EQ(KeyOf(*lamp, kColour), 3.0f);
    EXPECT_EQ(KeyOf(*lamp, kWeight), 2.0f);

    Scene read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(Serialize(read, in), eMetaOp_Succeed);
    Scene::AgentInfo* readLamp = read.FindAgentInfo(Symbol("Lamp"));
    ASSERT_NE(readLamp, nullptr);
    EXPECT_TRUE(readLamp->mAgentSceneProps.GetParentList().empty());
    // Its own keys (the start values and "Height"), none from the levels below.
    EXPECT_EQ(readLamp->mAgentSceneProps.GetNumKeys(false), lamp->mAgentSceneProps.GetNumKeys(false));
    EXPECT_FALSE(readLamp->mAgentSceneProps.ExistKey(kColour, true));
    EXPECT_FALSE(readLamp->mAgentSceneProps.ExistKey(kWeight, true));
    EXPECT_EQ(KeyOf(*readLamp, Symbol("Height")), 4.0f);
}

// A record imported from a base scene names only its own parents in the file.
// The write takes the borrowed links off both levels and puts back exactly
// the lists it found, the flagged parent outside the chain included.
TEST_F(SceneFileTest, SavingImportedRecordsWritesTheirOwnParentsAndKeepsTheListsInMemory)
{
    PropertySet& module = NewSet("Module.prop");
    PropertySet& style = NewSet("Style.prop");
    PropertySet& trim = NewSet("Trim.prop");
    PropertySet& flagged = NewSet("Flagged.prop");
    // Marked like a set that belongs to a scene record although it lies outside the reference
    // chain. The mark alone must keep it out of the file.
    flagged.mPropertyFlags.Set(Scene::kRecordSceneSet, true);
    PropertySet& baseFlagged = NewSet("BaseFlagged.prop");
    baseFlagged.mPropertyFlags.Set(Scene::kRecordSceneSet, true);

    Scene& base = NewScene("Base.scene");
    Scene::AgentInfo* baseLamp = base.AddAgent("Lamp", Handle<PropertySet>());
    baseLamp->mAgentSceneProps.mPropertyFlags.Set(Scene::kRecordSceneSet, true);
    ASSERT_TRUE(baseLamp->mAgentSceneProps.AddParent(baseFlagged.GetHandle(), false));
    // Style is an ordinary parent, but of the base record. It must not turn up among the parents
    // written for the street's lamp.
    ASSERT_TRUE(baseLamp->mAgentSceneProps.AddParent(style.GetHandle(), false));

    Scene street;
    street.mName = "Street.scene";
    ReferenceAsLoaded(street, base);
    Scene::AgentInfo* lamp = street.AddAgent("Lamp", Handle<PropertySet>());
    lamp->mhReferenceScene = base.GetHandle();
    PropertySet& props = lamp->mAgentSceneProps;
    // Own and borrowed parents alternate on purpose: Module and Trim are the lamp's own, the base
    // record and Flagged are not. Putting the borrowed ones back at the end instead of in their
    // old places would change the order compared below.
    for (PropertySet* parent : {&module, &baseLamp->mAgentSceneProps, &flagged, &trim})
        ASSERT_TRUE(props.AddParent(parent->GetHandle(), false));

    // Collects addresses in list order, so that comparing two results checks both which parents
    // there are and where they stand.
    auto parentsOf = [](const PropertySet& set) {
        std::vector<const void*> objects;
        for (const Handle<PropertySet>& parent : set.GetParentList())
            objects.push_back(parent.GetObject());
        return objects;
    };
    const std::vector<const void*> lampBefore = parentsOf(props);
    const std::vector<const void*> baseBefore = parentsOf(baseLamp->mAgentSceneProps);

    const Bytes bytes = Payload(street);

    EXPECT_EQ(parentsOf(props), lampBefore);
    EXPECT_EQ(parentsOf(baseLamp->mAgentSceneProps), baseBefore);
    // The parents know their children again too.
    auto childOf = [](const PropertySet& parent, PropertySet* child) {
        const auto& children = parent.GetChildList();
        return std::find(children.begin(), children.end(), child) != children.end();
    };
    EXPECT_TRUE(childOf(flagged, &props));
    EXPECT_TRUE(childOf(baseLamp->mAgentSceneProps, &props));
    EXPECT_TRUE(childOf(baseFlagged, &baseLamp->mAgentSceneProps));

    Scene read;
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(Serialize(read, in), eMetaOp_Succeed);
    Scene::AgentInfo* readLamp = read.FindAgentInfo(Symbol("Lamp"));
    ASSERT_NE(readLamp, nullptr);
    Names written;
    for (const Handle<PropertySet>& parent : readLamp->mAgentSceneProps.GetParentList())
        written.push_back(parent.GetObjectName().ToStdString());
    // Of the four parents, the two without the flag are left, in their old order. The names come
    // back in lower case.
    EXPECT_EQ(written, (Names{"module.prop", "trim.prop"}));
}

// Copies made through the descriptions never share what a scene owns.
TEST_F(SceneFileTest, ACopyThroughTheDescriptionIsAnEmptyScene)
{
    Scene scene;
    scene.mName = "Original.scene";
    scene.AddAgent("Lamp", Handle<PropertySet>());
    MetaClassDescription* type = GetMetaClassDescription<Scene>();
    void* copy = type->New();
    ASSERT_NE(copy, nullptr);
    // Ends the object but keeps its memory, which the next call uses to build the copy. Building
    // over a live scene would lose whatever that scene owned.
    type->Destroy(copy);
    type->CopyConstruct(copy, &scene);
    EXPECT_TRUE(static_cast<Scene*>(copy)->mName.empty());
    EXPECT_TRUE(static_cast<Scene*>(copy)->GetAgentList().IsEmpty());
    type->Delete(copy);

    // The record list has a description of its own, so it can be copied without the scene. That
    // copy must come out empty too, as the records belong to the original list.
    MetaClassDescription* list = GetMetaClassDescription<Scene::AgentInfoList>();
    void* head = list->New();
    ASSERT_NE(head, nullptr);
    list->CopyConstruct(head, &scene.GetAgentList());
    EXPECT_TRUE(static_cast<Scene::AgentInfoList*>(head)->IsEmpty());
    list->Delete(head);
}

TEST_F(SceneFileTest, TheTextDescriptionRefusesWhatItCannotUse)
{
    // Each message gives the line counted from 1 and repeats its text. Among the reasons covered:
    // "transient" without an agent before it, a flag that is neither 0 nor 1, a quote left open, a
    // value with no key name after it, a map entry without "=", and an empty entry between two
    // commas.
    const std::pair<const char*, const char*> cases[] = {
        {"name A.scene\nbogus line\n", "line 2: cannot use \"bogus line\""},
        {"transient\n", "line 1: cannot use \"transient\""},
        {"agent A\nkey NoSuchType 1 Weight\n", "line 2: cannot use \"key NoSuchType 1 Weight\""},
        {"hidden 2\n", "line 1: cannot use \"hidden 2\""},
        {"agent A\nkey String \"no end Label\n", "line 2: cannot use \"key String \"no end Label\""},
        {"agent A\nkey String \"a text\"\n", "line 2: cannot use \"key String \"a text\"\""},
        {"agent A\nkey Set<String> a,,b Light Groups\n", "line 2: cannot use \"key Set<String> a,,b Light Groups\""},
        {"agent A\nkey Map<Symbol,Symbol> crate.d3dtx Render Lighting Groups\n",
         "line 2: cannot use \"key Map<Symbol,Symbol> crate.d3dtx Render Lighting Groups\""},
        {"agent A\nkey DCArray<String> foot_l,,foot_r Footsteps - Foot Nodes\n",
         "line 2: cannot use \"key DCArray<String> foot_l,,foot_r Footsteps - Foot Nodes\""},
    };
    for (const auto& [text, expected] : cases) {
        Scene scene;
        std::string error;
        EXPECT_FALSE(BuildSceneFromText(text, scene, error)) << text;
        EXPECT_EQ(error, expected);
    }
}

// A value in double quotes keeps its spaces; the key name follows it.
TEST_F(SceneFileTest, AQuotedValueHoldsSpaces)
{
    Scene scene;
    std::string error;
    // An unquoted value ends at the first space, while the key name is the whole rest of the line.
    // The first key is therefore named "Text String" and holds "Welcome to the hall".
    ASSERT_TRUE(BuildSceneFromText("agent Sign\nkey String \"Welcome to the hall\" Text String\n"
                                   "key String \"\" Empty Text\nkey String plain Word\n",
                                   scene, error))
        << error;
    Scene::AgentInfo* record = scene.GetAgentList().GetHead();
    ASSERT_NE(record, nullptr);
    const std::pair<const char*, const char*> keys[] = {
        {"Text String", "Welcome to the hall"}, {"Empty Text", ""}, {"Word", "plain"}};
    for (const auto& [key, expected] : keys) {
        // Starts with other text so that the empty value of "Empty Text" must really have been
        // stored and read.
        String value("unset");
        EXPECT_TRUE(record->mAgentSceneProps.GetKeyValue<String>(Symbol(key), value, 1)) << key;
        EXPECT_STREQ(value.c_str(), expected) << key;
    }
}

// A light's groups and a mesh's lighting groups per texture are written as
// lists of names.
TEST_F(SceneFileTest, SetsAndMapsOfNamesAreWrittenAsLists)
{
    Scene scene;
    std::string error;
    // Entries are split at commas and lose the spaces around them, so "hall, porch" gives "hall"
    // and "porch". A map entry is written as key=value. A value that contains a space needs
    // quotes, and the map value here has none.
    ASSERT_TRUE(BuildSceneFromText("agent Crate\nkey Set<String> \"hall, porch\" Light Groups\n"
                                   "key Map<Symbol,Symbol> crate.d3dtx=hall,lid.d3dtx=porch Render Lighting Groups\n"
                                   "key Set<String> \"\" No Groups\n",
                                   scene, error))
        << error;
    Scene::AgentInfo* record = scene.GetAgentList().GetHead();
    ASSERT_NE(record, nullptr);
    Set<String> groups;
    ASSERT_TRUE(record->mAgentSceneProps.GetKeyValue<Set<String>>(Symbol("Light Groups"), groups, 1));
    EXPECT_EQ(groups, (Set<String>{String("hall"), String("porch")}));
    using NameMap = Map<Symbol, Symbol>;
    NameMap lighting;
    ASSERT_TRUE(record->mAgentSceneProps.GetKeyValue<NameMap>(Symbol("Render Lighting Groups"), lighting, 1));
    EXPECT_EQ(lighting, (NameMap{{Symbol("crate.d3dtx"), Symbol("hall")}, {Symbol("lid.d3dtx"), Symbol("porch")}}));
    // Starts with one entry, so an empty result shows that the read replaced the set. A quoted
    // empty value stands for no entries, not for one empty entry.
    Set<String> none{String("unset")};
    ASSERT_TRUE(record->mAgentSceneProps.GetKeyValue<Set<String>>(Symbol("No Groups"), none, 1));
    EXPECT_TRUE(none.empty());
}

// An agent's foot nodes are a list in the order written, repeats kept.
TEST_F(SceneFileTest, ArraysAreWrittenAsListsInOrder)
{
    Scene scene;
    std::string error;
    ASSERT_TRUE(
        BuildSceneFromText("agent Keeper\nkey DCArray<String> \"foot_r, foot_l,foot_r\" Footsteps - Foot Nodes\n"
                           "key DCArray<String> \"\" No Nodes\n",
                           scene, error))
        << error;
    Scene::AgentInfo* record = scene.GetAgentList().GetHead();
    ASSERT_NE(record, nullptr);
    DCArray<String> feet;
    ASSERT_TRUE(record->mAgentSceneProps.GetKeyValue<DCArray<String>>(Symbol("Footsteps - Foot Nodes"), feet, 1));
    ASSERT_EQ(feet.GetSize(), 3);
    EXPECT_STREQ(feet[0].c_str(), "foot_r");
    EXPECT_STREQ(feet[1].c_str(), "foot_l");
    EXPECT_STREQ(feet[2].c_str(), "foot_r");
    DCArray<String> none;
    // Filled first so that a size of 0 below can come from the stored empty list alone.
    none.Add(String("unset"));
    ASSERT_TRUE(record->mAgentSceneProps.GetKeyValue<DCArray<String>>(Symbol("No Nodes"), none, 1));
    EXPECT_EQ(none.GetSize(), 0);
}

} // namespace
