/*
 * Sends chores through files and checks what comes back, both for chores made through the
 * interface and for byte strings put together or damaged by hand. Build makes one reference chore,
 * HandMade writes a chore's members followed by whatever records the test supplies, and LoadBytes
 * stores raw bytes in the test folder and loads them. The loaded chore is held by the fixture's
 * handle, which the next load replaces. Printed lines are checked along with the objects, since a
 * file that reads well must cause none from the chore reader.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "animation/tests/chores/ChoreTestSupport.h"
#include "Authoring/ChoreText.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "typedesc/skeleton/Skeleton.h"

namespace chore_test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Chore files: what the writer stores reads back; what a reader meets in a
// file it did not write either reads or fails whole with one line.
class ChoreFileTest : public ChoreTest {
protected:
    // The lines the chore reader printed.
    std::vector<std::string> ChoreLines() const
    {
        // Keeps only the lines with the reader's prefix, so output from other parts does not
        // disturb the counts.
        std::vector<std::string> lines;
        for (const std::string& text : Texts())
            if (text.starts_with("Chore "))
                lines.push_back(text);
        return lines;
    }

    // A keyframed float control curve in place of the resource's one of that name.
    static KeyframedValue<float>& ReplaceCurve(ChoreResource& resource, const char* name, int kind)
    {
        Animation& control = resource.mControlAnimation;
        // The old curve goes first, so that a search by name can only find the new one.
        control.RemoveValue(control.FindValue(Symbol(name)));
        auto* curve = new KeyframedValue<float>;
        curve->mName = Symbol(name);
        curve->SetValueKind(kind);
        // The control animation holds the curve from here on through the Ptr; the returned
        // reference is good for as long as the curve stays in it.
        control.mValues.Add(Ptr<AnimationValueInterfaceBase>(static_cast<AnimatedValueInterface<float>*>(curve)));
        return *curve;
    }

    // Two agents and three resources with blocks, weights and curves: what
    // the tool's description fuzz/chores/duel.txt says.
    static void Build(Chore& chore)
    {
        chore.mDependencies.GetOrCreateList()->Add(String("wave.anm"));
        chore.mRenderDelay = 2;
        chore.mChoreSceneFile = "set.scene";
        chore.mFlags.Set(Chore::eChoreEndPause);
        const int walk = chore.CreateResource("walk.anm", 0);
        const int wave = chore.CreateResource("wave.anm", 0);
        const int hero = chore.AddAgent("hero");
        const int guard = chore.AddAgent("guard");
        // Creates the third resource, index 2, after walk (0) and wave (1), and binds it to the
        // guard at once. Moving this line above the others would change the indices.
        Ptr<ChoreResource> blocking = chore.GetAgent(guard)->GetBlockingResource(true);
        Ptr<ChoreResource> w = chore.GetResource(walk);
        w->mPriority = 5;
        w->mFlags.Set(ChoreResource::eResourceMusic);
        w->mResourceGroup = "legs";
        w->mBlocks.Add({0.0f, 2.0f, true, 1.5f});
        // The last block of walk ends at 4.0, which later sets the length of the whole chore.
        w->mBlocks.Add({2.5f, 4.0f});
        w->mResourceGroupInclude[String("lower_body")] = 0.75f;
        w->mResourceGroupInclude[String("upper_body")] = 0.25f;
        KeyframedValue<float>& contribution = ReplaceCurve(*w, "contribution", 2);
        AddKey(contribution, 0.0f, 0.0f);
        AddKey(contribution, 1.0f, 1.0f);
        Ptr<ChoreResource> v = chore.GetResource(wave);
        v->mbEnabled = false;
        v->mbNoPose = true;
        v->mBlocks.Add({1.0f, 3.0f});
        KeyframedValue<float>& time = ReplaceCurve(*v, "time", 1);
        // The keys map chore time 1 to 3 onto resource time 0 to 2, in line with the block above.
        AddKey(time, 1.0f, 0.0f);
        AddKey(time, 3.0f, 2.0f);
        chore.GetAgent(hero)->AddResourceIndex(walk);
        chore.GetAgent(hero)->AddResourceIndex(wave);
        chore.GetAgent(hero)->mAttachment.mbDoAttach = true;
        chore.GetAgent(hero)->mAttachment.mAttachTo = "horse";
        chore.GetAgent(hero)->mAttachment.mAttachToNode = "saddle";
        chore.GetAgent(guard)->mFlags.Set(ChoreAgent::eAgentNoKind4Values);
        chore.GetAgent(guard)->mAABinding.mActorName = Symbol("Guard");
        chore.GetAgent(guard)->mAABinding.mAgentName = Symbol("guard");
        // Both agents share the wave resource, so one index appears in two lists.
        chore.GetAgent(guard)->AddResourceIndex(wave);
        (void)blocking;
        // Zero makes the chore compute its length, so this has to come after the blocks and
        // curves: walk ends at 4.0 and wave at 3.0, which gives 4.0.
        chore.SetLength(0.0f);
    }

    // The meta stream of a chore whose members say `resources` and `agents`
    // but whose records the test writes itself (write(stream)).
    template <class Records>
    std::string HandMade(Chore& members, int resources, int agents, Records write)
    {
        MetaStreamMemory stream;
        // The counts are written as given and are not compared with the records that follow. That
        // lets a test claim two resources and supply one. The caller's chore keeps the changed
        // counts, but each call sets both again.
        members.mNumResources = resources;
        members.mNumAgents = agents;
        ::MetaOperation_Serialize(&members, GetMetaClassDescription<Chore>(), nullptr, &stream);
        write(stream);
        // Takes the complete file rather than the payload alone, so the result can be saved and
        // loaded like any other chore.
        const std::vector<uint8_t> bytes = stream.GetPlainFileBytes();
        return std::string(bytes.begin(), bytes.end());
    }

    // An embedded skeleton in a record of `version`, its types stored as
    // that version stores them.
    static void WriteEmbeddedSkeleton(MetaStream& stream, int32_t version)
    {
        ChoreResource record;
        // The version is stored with the record and tells the reader which of the two type forms
        // below to expect, so both must agree.
        record.mVersion = version;
        record.mResName = "rig.skl";
        record.mbEmbedded = true;
        ::MetaOperation_Serialize(&record, GetMetaClassDescription<ChoreResource>(), nullptr, &stream);
        MetaClassDescription* skeletonType = GetMetaClassDescription<Skeleton>();
        // Version 0 stores the type as text, later versions as a symbol; in either form it is
        // written twice before the object.
        if (version == 0) {
            String name("Skeleton");
            stream.SerializeString(name);
            stream.SerializeString(name);
        } else {
            Symbol type = skeletonType->GetTypeSymbol();
            for (int i = 0; i < 2; ++i)
                PerformMetaOperation(&type, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpSerialize,
                                     &MetaOperation_Serialize, &stream);
        }
        Skeleton skeleton;
        // Two named joints, so a test can check the number of entries and the name of the second
        // one after reading.
        skeleton.mEntries.AddDefault()->mJointName = Symbol("root");
        skeleton.mEntries.AddDefault()->mJointName = Symbol("spine");
        PerformMetaOperation(&skeleton, skeletonType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
    }

    // Replaces the 8 bytes of `from` with `to` wherever they occur after the
    // file's version list.
    static void PatchPayloadSymbol(std::string& bytes, Symbol from, Symbol to)
    {
        // The number of list entries is at byte 4, and the list starts at byte 8 with 12 bytes per
        // entry. With 3 entries the search starts at 8 + 36 = 44. Skipping the list keeps it as
        // written and changes only the payload. The copy by memcpy avoids reading an integer
        // through an unsuitably aligned pointer.
        uint32_t entries = 0;
        std::memcpy(&entries, bytes.data() + 4, 4);
        const std::string needle(reinterpret_cast<const char*>(&from.mCrc64), 8);
        for (size_t at = bytes.find(needle, 8 + size_t(entries) * 12); at != std::string::npos;
             at = bytes.find(needle, at + 8))
            bytes.replace(at, 8, reinterpret_cast<const char*>(&to.mCrc64), 8);
    }

    // Returns null when the file does not load, as the tests of bad files expect.
    Chore* LoadBytes(const std::string& name, const std::string& bytes)
    {
        mDir.WriteFile(name, bytes);
        return Load(name);
    }
};

TEST_F(ChoreFileTest, AChoreBuiltThroughTheInterfaceReadsBackEqual)
{
    Chore built;
    Build(built);
    // Walk, wave and the guard's blocking resource.
    ASSERT_EQ(built.GetResourceCount(), 3);
    EXPECT_EQ(built.mLength, 4.0f);
    ASSERT_TRUE(WriteFile("duel.chore", built));
    const Chore* read = Load("duel.chore");
    ASSERT_TRUE(read);
    ExpectSameChore(built, *read);
    EXPECT_EQ(read->GetResource(0)->mVersion, ChoreResource::kCurrentVersion);
    // Resources and agents point back to their chore, and after reading that must be the new
    // chore, not the one that was written.
    for (int i = 0; i < read->GetResourceCount(); ++i)
        EXPECT_EQ(read->GetResource(i)->GetChore(), read);
    for (int i = 0; i < read->GetAgentCount(); ++i)
        EXPECT_EQ(read->GetAgent(i)->GetChore(), read);
    // Resources that are not embedded are bound to their cache records by name.
    EXPECT_EQ(read->GetResource(0)->mhObject.GetHandleObjectInfo(), mpCache->FindObject("walk.anm"));
    EXPECT_THAT(ChoreLines(), IsEmpty());
}

TEST_F(ChoreFileTest, TheToolsDescriptionReadsBackAsTheChoreBuiltThroughTheInterface)
{
    const std::string text =
        velmora_test::TempDir::ReadFile(VELMORA_SOURCE_DIR "/Engine/GameEngine/animation/fuzz/chores/duel.txt");
    Chore described;
    std::string error;
    ASSERT_TRUE(BuildChoreFromText(text, described, error)) << error;
    Chore built;
    Build(built);
    // Both chores go through a file before they are compared, so any change made by writing and
    // reading affects both sides alike.
    ASSERT_TRUE(WriteFile("described.chore", described));
    ASSERT_TRUE(WriteFile("built.chore", built));
    Chore* fromText = Load("described.chore");
    ASSERT_TRUE(fromText);
    // The next Load puts another chore into mhLoaded, so this second handle keeps the first one
    // held while the two are compared.
    const Handle<Chore> keep = mhLoaded;
    const Chore* fromInterface = Load("built.chore");
    ASSERT_TRUE(fromInterface);
    ExpectSameChore(*fromInterface, *fromText);
    ASSERT_TRUE(fromText->mDependencies.GetList());
    EXPECT_EQ(fromText->mDependencies.GetList()->GetSize(), 1);

    // Faulty descriptions, among them a block before any resource, an agent using a resource that
    // was never named, a negative length and an unknown value type. The builder must return false
    // for each.
    for (const char* bad : {"block 2 1\n", "resource a.anm\nkey 0 knot 1\n", "agent hero\nuses nothing.anm\n",
                            "length -1\n", "resource a.anm\nvalue time 1 Vector9\n"}) {
        Chore chore;
        EXPECT_FALSE(BuildChoreFromText(bad, chore, error)) << bad;
    }
}

TEST_F(ChoreFileTest, AVersion0EmbeddedResourceReadsItsTypeNamesAndIsWrittenInTheCurrentForm)
{
    Chore members;
    ASSERT_TRUE(mDir.WriteFile("old.chore", HandMade(members, 1, 0, [](MetaStream& s) { WriteEmbeddedSkeleton(s, 0); }))
                    .size());
    Chore* read = Load("old.chore");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetResourceCount(), 1);
    ChoreResource& resource = *read->GetResource(0);
    // Reading keeps the version found in the file; only writing brings the resource to the current
    // one.
    EXPECT_EQ(resource.mVersion, 0);
    EXPECT_TRUE(resource.mbEmbedded);
    HandleObjectInfo* record = resource.mhObject.GetHandleObjectInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mObjectName, "rig.skl");
    EXPECT_EQ(record->mpObjectDescription, GetMetaClassDescription<Skeleton>());
    // The object came out of the chore file and has no file of its own to be loaded from again, so
    // its record must be kept from purging and unloading.
    EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_FALSE(record->IsUnloadable());
    const auto* skeleton = static_cast<const Skeleton*>(resource.mhObject.GetObject());
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->mEntries.GetSize(), 2);
    // Unloading what can go leaves the embedded object alone (the chore is
    // held meanwhile).
    mhLoaded.GetHandleObjectInfo()->ModifyLockCount(1);
    mpCache->UnloadAllUnloadable();
    EXPECT_EQ(record->mpObject, skeleton);
    // Gives back the lock taken before the unloading, so the count is balanced again.
    mhLoaded.GetHandleObjectInfo()->ModifyLockCount(-1);
    // Renaming the resource renames the embedded record.
    resource.SetResourceName("bones.skl");
    EXPECT_EQ(record->mObjectName, "bones.skl");
    // Restores the name, so the file written next carries the original one.
    resource.SetResourceName("rig.skl");

    ASSERT_TRUE(WriteFile("new.chore", *read));
    const std::string written = velmora_test::TempDir::ReadFile(mDir / "new.chore");
    // Version 0 would have put the type's name into the file as text. Its absence shows that the
    // type is now stored as a symbol.
    EXPECT_EQ(written.find("Skeleton"), std::string::npos);
    Chore* again = Load("new.chore");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetResource(0)->mVersion, 1);
    const auto* copy = static_cast<const Skeleton*>(again->GetResource(0)->mhObject.GetObject());
    ASSERT_TRUE(copy);
    // The second joint's name shows that the object's contents came through both readings, not
    // just its type.
    EXPECT_EQ(copy->mEntries[1].mJointName, Symbol("spine"));
    EXPECT_THAT(ChoreLines(), IsEmpty());
}

TEST_F(ChoreFileTest, AnEmbeddedResourceWithoutObjectIsStoredAsNotEmbedded)
{
    Chore chore;
    Ptr<ChoreResource> resource = chore.GetResource(chore.CreateResource("gone.anm", 0));
    resource->mbEmbedded = true;
    // Leaves the flag set with nothing to embed. The writer has to clear the flag in the file, or
    // a reader would expect an object that is not there.
    resource->mhObject.Clear();
    ASSERT_TRUE(WriteFile("plain.chore", chore));
    const Chore* read = Load("plain.chore");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->GetResource(0)->mbEmbedded);
    // Once stored as not embedded, the resource is bound by its name again.
    EXPECT_EQ(read->GetResource(0)->mhObject.GetObjectName(), "gone.anm");
}

TEST_F(ChoreFileTest, AnAgentResourceNeverHoldsAnObjectAfterReading)
{
    Chore chore;
    Ptr<ChoreResource> resource = chore.GetResource(chore.CreateResource("pose.anm", 0));
    resource->mbIsAgentResource = true;
    // Makes sure there was a handle before writing, so that its absence afterwards is the reader's
    // doing.
    ASSERT_TRUE(resource->mhObject.GetHandleObjectInfo());
    ASSERT_TRUE(WriteFile("agent.chore", chore));
    const Chore* read = Load("agent.chore");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->GetResource(0)->mbIsAgentResource);
    EXPECT_FALSE(read->GetResource(0)->mhObject.GetHandleObjectInfo());
}

TEST_F(ChoreFileTest, AnIndexOutOfRangeIsDroppedWithOneLine)
{
    Chore chore;
    chore.CreateResource("walk.anm", 0);
    Ptr<ChoreAgent> agent = chore.GetAgent(chore.AddAgent("hero"));
    // Added to the list directly, with one valid index and two outside the single resource this
    // chore has.
    agent->mResources.Add(0);
    agent->mResources.Add(7);
    agent->mResources.Add(-1);
    ASSERT_TRUE(WriteFile("loose.chore", chore));
    mCapture.Clear();
    const Chore* read = Load("loose.chore");
    ASSERT_TRUE(read);
    EXPECT_THAT(std::vector<int>(read->GetAgent(0)->mResources.begin(), read->GetAgent(0)->mResources.end()),
                ElementsAre(0));
    EXPECT_THAT(ChoreLines(),
                ElementsAre("Chore \"loose.chore\": agent \"hero\" names resource -1 of 1; the index is dropped.",
                            "Chore \"loose.chore\": agent \"hero\" names resource 7 of 1; the index is dropped."));
}

TEST_F(ChoreFileTest, BadChoresFailWithOneLineAndKeepNothing)
{
    const Symbol unknown("NoSuchType");
    Chore members;
    // Uses version 1, because only the symbol form has the 8 bytes that the patch looks for. The
    // embedded type becomes one that no description matches.
    std::string unknownEmbedded = HandMade(members, 1, 0, [](MetaStream& s) { WriteEmbeddedSkeleton(s, 1); });
    PatchPayloadSymbol(unknownEmbedded, GetMetaClassDescription<Skeleton>()->GetTypeSymbol(), unknown);

    Chore dependent;
    dependent.mDependencies.GetOrCreateList()->Add(String("walk.anm"));
    // No records follow here. The patched symbol is the type of the dependency list, so the
    // failure comes while the chore's own members are read.
    std::string unknownDependency = HandMade(dependent, 0, 0, [](MetaStream&) {});
    PatchPayloadSymbol(unknownDependency, GetMetaClassDescription<DCArray<String>>()->GetTypeSymbol(), unknown);

    // Claims two resources but supplies one record. The second fails before its name is read,
    // which is why the expected line shows an empty name.
    std::string truncated = HandMade(members, 2, 0, [](MetaStream& s) { WriteEmbeddedSkeleton(s, 1); });

    struct Case {
        const char* mName;
        std::string mBytes;
        const char* mLine;
    } cases[] = {
        {"embedded.chore", unknownEmbedded,
         "Chore \"embedded.chore\": resource 1 of 1 (\"rig.skl\"): it embeds an object of unknown type "},
        {"dependency.chore", unknownDependency, "Chore \"dependency.chore\": its members cannot be read."},
        {"counts.chore", HandMade(members, 100000, 5, [](MetaStream&) {}),
         "Chore \"counts.chore\": 100000 resources and 5 agents do not fit the file."},
        {"negative.chore", HandMade(members, 0, -1, [](MetaStream&) {}),
         "Chore \"negative.chore\": 0 resources and -1 agents do not fit the file."},
        {"truncated.chore", truncated,
         "Chore \"truncated.chore\": resource 2 of 2 (\"\"): its members cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Clears the capture for each case, so the single line counted below belongs to this file.
        mCapture.Clear();
        EXPECT_FALSE(LoadBytes(c.mName, c.mBytes));
        const std::vector<std::string> lines = ChoreLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr(c.mLine));
        HandleObjectInfo* record = mpCache->FindObject(c.mName);
        ASSERT_TRUE(record);
        // The record stays in the cache, marked as failed and without an object, so no half-read
        // chore can be reached through it.
        EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eLoadFailed));
        EXPECT_FALSE(record->mpObject);
    }
    // The capture was last cleared for the truncated file, so its line is the one still held.
    EXPECT_THAT(ChoreLines().back(), HasSubstr("resource 2 of 2"));

    // Read into a chore of the caller's, a bad file leaves it empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A modifiable copy, since the case is const. It is declared before the file and the
        // stream, so it outlives both.
        std::string bytes = c.mBytes;
        FileInterface_MemBuffer file;
        file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
        file.SetName(c.mName);
        MetaStream stream;
        ASSERT_TRUE(stream.Open(&file, MetaStream::eMetaStream_Read));
        Chore direct;
        // Goes past the cache and reads straight into a chore owned by the test, which shows that
        // the reader itself tidies up rather than the cache dropping the object.
        EXPECT_EQ(PerformMetaOperation(&direct, GetMetaClassDescription<Chore>(), nullptr, eMetaOpSerialize, nullptr,
                                       &stream),
                  eMetaOp_Fail);
        // The failure is also recorded on the stream, not only returned.
        EXPECT_TRUE(stream.HasFailed());
        EXPECT_EQ(direct.mNumResources + direct.mNumAgents + direct.GetResourceCount() + direct.GetAgentCount(), 0);
        EXPECT_FALSE(direct.mDependencies.GetList());
        stream.Close();
    }
}

TEST_F(ChoreFileTest, TheDependencyListRegistersItsNamesAndWithoutOneIsOneByte)
{
    MetaStreamMemory empty;
    DependencyLoader<1> none;
    ASSERT_EQ(DependencyLoader<1>::MetaOperation_Serialize(&none, nullptr, nullptr, &empty), eMetaOp_Succeed);
    // The single byte is the character '0', not the value zero.
    EXPECT_THAT(empty.GetBytes(), ElementsAre(uint8_t('0')));

    Chore chore;
    chore.mDependencies.GetOrCreateList()->Add(String("wave.anm"));
    chore.mDependencies.GetOrCreateList()->Add(String("inner.chore"));
    ASSERT_TRUE(WriteFile("deps.chore", chore));
    const Chore* read = Load("deps.chore");
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->mDependencies.GetList());
    EXPECT_EQ(read->mDependencies.GetList()->GetSize(), 2);
    // No file of this name was written. Reading the list alone creates the record and gives it the
    // type that belongs to the extension.
    HandleObjectInfo* inner = mpCache->FindObject("inner.chore");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->mpObjectDescription, GetMetaClassDescription<Chore>());
}

} // namespace
} // namespace chore_test
