/*
 * Tests the lookups that start from the engine preferences: actor to agent, guide to override
 * guide, and the defaults of a new style guide. The fixture builds an engine with an empty
 * preference set, and its helpers write map files into the mounted folder and then store their
 * names under the preference keys. A lookup then goes from the preferences to the named file and
 * its entries, so a test prepares these before it asks. A second fixture builds on the first to
 * load map files cut short.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "acting/guides/StyleGuideRef.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/maps/StyleGuideMapper.h"
#include "acting/tests/ActingTestSupport.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "shell/GameEngine.h"
#include "support/ConsoleCapture.h"

namespace acting_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What reads the engine preferences: the two maps they name, the references
// that follow the override map, and the overrides a new guide takes from them.
class ActingMapsTest : public MountedFolderTest {
protected:
    // Types come first because the preference set is made from its class description, and the
    // engine comes before the set because its cache takes it in. mpPrefs stays as a plain pointer
    // for setting keys; the fixture never deletes it.
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eActing>();
        MountFolder();
        mpEngine = std::make_unique<GameEngine>();
        mpPrefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mhPrefs = mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", mpPrefs);
        mCapture.Clear();
    }
    // The engine goes first, since it holds the preference handle and the cache. Clearing
    // unreferenced entries is left until last, when those handles are gone, so that such entries
    // do not reach the next test.
    void TearDown() override
    {
        mpEngine.reset();
        UnmountFolder();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // The acting lines, without the cache's own.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        // Matches the start of a line in exact case; three spellings of the warning are listed
        // because the messages differ, one even starting with a space. A message with any other
        // start is dropped, so an empty result does not mean that the console was silent.
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            for (const char* prefix : {"warning", " warning", "Warning", "StyleGuide", "Updated"})
                if (line.text.starts_with(prefix)) {
                    texts.push_back(line.text);
                    break;
                }
        return texts;
    }

    // Clears the capture after writing, so a test has to write its files before the action whose
    // lines it checks. A failed ASSERT here leaves this helper but does not stop the test that
    // called it.
    template <class T>
    void WriteFile(const char* name, T& object)
    {
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &object, GetMetaClassDescription<T>()));
        mCapture.Clear();
    }

    // "calm.style": "Calm" (default) and "Sad"; "stern.style": "Sad" and
    // "Stern" (default). The override map sends calm to stern.
    void WriteGuidesAndOverride()
    {
        StyleGuide calm;
        // Within this guide "Calm" gets id 1 and "Sad" id 2; the reference tests below use these
        // numbers.
        calm.AddPaletteClass(true)->mName = "Calm";
        calm.AddPaletteClass(true)->mName = "Sad";
        WriteFile("calm.style", calm);
        StyleGuide stern;
        // Spelled differently from "Sad" in the other guide, so that finding one from the other
        // shows that case is ignored.
        stern.AddPaletteClass(true)->mName = "SAD";
        ActingPaletteClass* sternClass = stern.AddPaletteClass(true);
        sternClass->mName = "Stern";
        sternClass->AddPaletteGroup("Arms");
        // Makes the second class the default, so that a lookup of the default cannot pass by
        // taking the first class.
        stern.SetDefaultPaletteClass(sternClass->miUniqueID);
        WriteFile("stern.style", stern);
        StyleGuideMapper overrides;
        overrides.mStyleGuideMap[Handle<StyleGuide>("calm.style")] = Handle<StyleGuide>("stern.style");
        WriteFile("overrides.sgm", overrides);
        mpPrefs->SetKeyValue<String>(Symbol(StyleGuideMapper::kPreferenceKey), String("overrides.sgm"), true);
    }

    // "actors.aam": Keeper -> keeper_agent, an action actor "Guard", and a
    // parent set holding "Ghost".
    void WriteActors()
    {
        auto* parent = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        parent->SetKeyValue<String>(Symbol("ghost"), String("ghost_agent"), true);
        // The parent set exists in the cache alone, with no file, so it must be added before the
        // handle to "spirits.prop" is used below.
        mpEngine->mObjCache.AddObject<PropertySet>("spirits.prop", parent);
        ActorAgentMapper actors;
        actors.mActorAgentMap.SetKeyValue<String>(Symbol("keeper"), String("Keeper_Agent"), true);
        // An int among the strings, for the lookup of an actor whose value has the wrong type.
        actors.mActorAgentMap.SetKeyValue<int>(Symbol("number"), 3, true);
        actors.mActorAgentMap.AddParent(Handle<PropertySet>("spirits.prop"), false);
        actors.mActionActors.insert(String("Guard"));
        WriteFile("actors.aam", actors);
        mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
    }

    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<GameEngine> mpEngine;
    PropertySet* mpPrefs = nullptr;
};

TEST_F(ActingMapsTest, ActorsMatchInAnyCaseAndActionActorsIgnoringCase)
{
    WriteActors();
    // The key matches in any case, but the agent's name comes back as it was written.
    EXPECT_EQ(ActorAgentMapper::ActorToAgent("KEEPER"), "Keeper_Agent");
    EXPECT_TRUE(ActorAgentMapper::IsActor("Keeper"));
    EXPECT_TRUE(ActorAgentMapper::IsActionActor("gUARD"));
    // A shortened name is no match: the whole name is compared.
    EXPECT_FALSE(ActorAgentMapper::IsActionActor("Guar"));
    EXPECT_THAT(Texts(), IsEmpty());
    // A key of another type answers empty, without a warning.
    EXPECT_EQ(ActorAgentMapper::ActorToAgent("Number"), "");
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(ActingMapsTest, AKeyOnlyAParentHoldsIsNoActorButHasAStyleGuide)
{
    StyleGuide guide;
    // An empty guide is enough, as the test asks for nothing but the name of the handle.
    WriteFile("GHOST.style", guide);
    WriteActors();
    // The agent lookup looks at the map's own keys and leaves out those of its parents, while the
    // style guide lookup below does find "ghost".
    EXPECT_EQ(ActorAgentMapper::ActorToAgent("Ghost"), "");
    EXPECT_FALSE(ActorAgentMapper::IsActor("Ghost"));
    // One warning for the two calls above, not two.
    EXPECT_THAT(Texts(), ElementsAre(" warning: unable to find agent for actor: Ghost"));
    EXPECT_EQ(mCapture.Lines().back().level, 2);
    EXPECT_TRUE(ActorAgentMapper::GetActorStyleGuide(Symbol("ghost")).GetObjectName().IsEqualNoCase("ghost.style"));
    // keeper is a key of the map itself, but no "keeper.style" was written, so the handle is
    // empty.
    EXPECT_TRUE(ActorAgentMapper::GetActorStyleGuide(Symbol("keeper")).GetObjectName().empty());
    EXPECT_TRUE(ActorAgentMapper::GetActorStyleGuide(Symbol()).GetObjectName().empty());
}

TEST_F(ActingMapsTest, WithoutPreferenceKeysEveryLookupAnswersEmpty)
{
    EXPECT_EQ(ActorAgentMapper::ActorToAgent("Keeper"), "");
    EXPECT_FALSE(ActorAgentMapper::IsActor("Keeper"));
    EXPECT_FALSE(ActorAgentMapper::IsActionActor("Keeper"));
    EXPECT_EQ(ActorAgentMapper::GetActorMapProperties().GetNumKeys(true), 0);
    EXPECT_TRUE(StyleGuideMapper::GetOverride(Handle<StyleGuide>("calm.style")).GetObjectName().empty());
    // The second line ends in nothing because no file name was found to put there.
    const std::vector<std::string> missing = {"warning: actor agent map not specified in prefs",
                                              "warning: unable to open actor agent map: "};
    std::vector<std::string> expected;
    // Four actor lookups ran above and each one prints both lines, so nothing is remembered
    // between calls. With the single line of the override lookup that makes 4 * 2 + 1 = 9.
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), missing.begin(), missing.end());
    expected.push_back("warning: style guide map not specified in prefs");
    EXPECT_EQ(Texts(), expected);
}

TEST_F(ActingMapsTest, AMapThatCannotBeOpenedAnswersEmpty)
{
    mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("gone.aam"), true);
    mpPrefs->SetKeyValue<String>(Symbol(StyleGuideMapper::kPreferenceKey), String("gone.sgm"), true);
    EXPECT_EQ(ActorAgentMapper::ActorToAgent("Keeper"), "");
    EXPECT_TRUE(StyleGuideMapper::GetOverride(Handle<StyleGuide>("calm.style")).GetObjectName().empty());
    // The actor map names the file it could not open; the override lookup answers empty without a
    // line that Texts() keeps.
    EXPECT_THAT(Texts(), ElementsAre("warning: unable to open actor agent map: gone.aam"));
}

// Keys order by name byte by byte, and a name sorts before the longer names it
// begins. The cache names a resource in lower case, so "b.style" and "B.STYLE"
// are one handle and one key.
TEST_F(ActingMapsTest, TheOverrideMapOrdersByNameAndRoundTrips)
{
    StyleGuideMapper map;
    // Five names make four keys. "Z.style" ends up last because it is stored as "z.style"; kept in
    // upper case it would sort before "a.style".
    for (const char* name : {"b.style", "Z.style", "b.styles", "a.style", "B.STYLE"})
        map.mStyleGuideMap[Handle<StyleGuide>(name)] = Handle<StyleGuide>("x.style");
    // The empty handle is a valid key and sorts first. It is erased again before the map is
    // written, so the round trip covers named keys alone.
    map.mStyleGuideMap[Handle<StyleGuide>()] = Handle<StyleGuide>("y.style");
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.mStyleGuideMap)
        keys.emplace_back(key.GetObjectName().c_str());
    EXPECT_THAT(keys, ElementsAre("", "a.style", "b.style", "b.styles", "z.style"));

    map.mStyleGuideMap.erase(Handle<StyleGuide>());
    WriteFile("m.sgm", map);
    Handle<StyleGuideMapper> read("m.sgm");
    ASSERT_NE(read.GetObject(), nullptr);
    EquivalenceRequest request;
    // The comparison goes through the meta operation on the two maps, which reports its answer in
    // mbEqual.
    request.mpOther = &read->mStyleGuideMap;
    PerformMetaOperation(&map.mStyleGuideMap, GetMetaClassDescription<StyleGuideMapper::GuideMap>(), nullptr,
                         eMetaOpEquivalence, &::MetaOperation_Equivalence, &request);
    EXPECT_TRUE(request.mbEqual);
}

TEST_F(ActingMapsTest, AnUnmappedGuideHasNoOverride)
{
    WriteGuidesAndOverride();
    EXPECT_EQ(StyleGuideMapper::GetOverride(Handle<StyleGuide>("calm.style")).GetObjectName(), "stern.style");
    // stern.style is the value of an entry and not a key; the map is not followed backwards.
    EXPECT_TRUE(StyleGuideMapper::GetOverride(Handle<StyleGuide>("stern.style")).GetObjectName().empty());
    EXPECT_TRUE(StyleGuideMapper::GetOverride(Handle<StyleGuide>("other.style")).GetObjectName().empty());
}

TEST_F(ActingMapsTest, AReferenceChecksTheIdsItIsGiven)
{
    WriteGuidesAndOverride();
    StyleGuideRef ref;
    ref.SetStyleGuide(Handle<StyleGuide>("calm.style"));
    // Setting the guide also picks its default class, "Calm" with id 1.
    EXPECT_EQ(ref.mPaletteClassUID, 1);
    ref.SetPaletteClassUID(7);
    EXPECT_EQ(ref.mPaletteClassUID, -1);
    EXPECT_FALSE(ref.HasPaletteClass());
    // -1 is the uninitialised value and is accepted without a warning, which is why two lines are
    // expected at the end and not three.
    ref.SetPaletteClassUID(-1);
    ref.SetPaletteClassUID(2);
    ref.SetPaletteClassGroupUID(9);
    EXPECT_EQ(ref.mPaletteClassGroupUID, -1);
    // Group 1 exists in "Sad" although the helper added no group to it by name.
    ref.SetPaletteClassGroupUID(1);
    EXPECT_EQ(ref.mPaletteClassGroupUID, 1);
    EXPECT_THAT(Texts(),
                ElementsAre("StyleGuideRef::SetPaletteClassUID: Warning, palette class with id \"7\" does not "
                            "exist in style guide \"calm.style\".  Setting to uninitialized...",
                            "StyleGuideRef::SetPaletteClassGroupUID: Warning, palette class group with id "
                            "\"9\" does not exist in style guide \"calm.style\".  Setting to uninitialized..."));
}

TEST_F(ActingMapsTest, RefreshMovesToTheOverrideOnce)
{
    WriteGuidesAndOverride();
    StyleGuideRef byDefault;
    byDefault.SetStyleGuide(Handle<StyleGuide>("calm.style"));
    // Written straight to the field, past the check in SetPaletteClassGroupUID, to show that
    // Refresh carries the group id over as it is.
    byDefault.mPaletteClassGroupUID = 5;
    byDefault.Refresh();
    EXPECT_EQ(byDefault.mhStyleGuide.GetObjectName(), "stern.style");
    ASSERT_TRUE(byDefault.HasPaletteClass());
    // A reference to the default class moves to the override's default class and does not look for
    // one named "Calm".
    EXPECT_EQ(byDefault.GetPaletteClass()->mName, "Stern");
    EXPECT_EQ(byDefault.mPaletteClassGroupUID, 5);
    EXPECT_TRUE(byDefault.mOverridden);
    const StyleGuideRef before = byDefault;
    // The reference now names stern.style, which has no override, so a second call must leave
    // guide and class as they are.
    byDefault.Refresh();
    EXPECT_EQ(byDefault.mhStyleGuide.GetObjectName(), "stern.style");
    EXPECT_EQ(byDefault.mPaletteClassUID, before.mPaletteClassUID);

    // Another class goes to the override's class of the same name.
    StyleGuideRef byName;
    byName.SetStyleGuide(Handle<StyleGuide>("calm.style"));
    byName.SetPaletteClassUID(2);
    byName.Refresh();
    ASSERT_TRUE(byName.HasPaletteClass());
    EXPECT_EQ(byName.GetPaletteClass()->mName, "SAD");
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(ActingMapsTest, AnOlderIndexReferenceUpgrades)
{
    WriteGuidesAndOverride();
    // An old index, the id it should turn into, and the lines expected while reading.
    struct Case {
        int index;
        int id;
        std::vector<std::string> lines;
    };
    // Indexes count from zero: 1 is the second class of calm.style, "Sad", with id 2. An index of
    // 5 is past the end, so the default class with id 1 is taken and one more warning is printed.
    const Case cases[] = {
        {1, 2, {"Updated StyleGuideRef to most recent version."}},
        {5,
         1,
         {"Warning, bad ActingPaletteClass index in StyleGuideRef object.  Using default ActingPaletteClass",
          "Updated StyleGuideRef to most recent version."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        StyleGuideRef older;
        // Assigned directly and not through SetStyleGuide, which would already choose a class id;
        // the upgrade has to work from the index.
        older.mhStyleGuide = Handle<StyleGuide>("calm.style");
        older.mPaletteClassIndex = c.index;
        MetaStreamMemory stream;
        // The write calls the general serializer directly, so the index goes out unchanged. The
        // read below goes through PerformMetaOperation, and that is where the upgrade shows.
        ASSERT_NE(::MetaOperation_Serialize(&older, GetMetaClassDescription<StyleGuideRef>(), nullptr, &stream),
                  eMetaOp_Fail);
        mCapture.Clear();
        MetaStreamMemory in(stream.GetBytes().data(), stream.GetBytes().size());
        StyleGuideRef read;
        ASSERT_NE(PerformMetaOperation(&read, GetMetaClassDescription<StyleGuideRef>(), nullptr, eMetaOpSerialize,
                                       &MetaOperation_Serialize, &in),
                  eMetaOp_Fail);
        EXPECT_EQ(read.mPaletteClassUID, c.id);
        // The index is reset once it has been turned into an id.
        EXPECT_EQ(read.mPaletteClassIndex, -1);
        EXPECT_EQ(Texts(), c.lines);
    }
}

TEST_F(ActingMapsTest, ANewGuideTakesThePreferencesOrTheDefaults)
{
    // Built before any preference is set: a guide takes its settings when it is constructed, so
    // the order of these steps matters.
    StyleGuide defaults;
    EXPECT_EQ(defaults.GetFadeTime(), 0.25f);
    EXPECT_EQ(defaults.GetPreDelay(), 0.0f);
    EXPECT_EQ(defaults.GetPostDelay(), 0.0f);
    EXPECT_EQ(defaults.GetPriority(), 30);
    EXPECT_EQ(defaults.GetBlending().mVal, 4);
    EXPECT_EQ(defaults.GetScaleRange().min, 1.0f);
    EXPECT_EQ(defaults.GetContributionRange().max, 1.0f);

    mpPrefs->SetKeyValue<float>(Symbol("Auto-acted Animation Fade Time Default"), 0.5f, true);
    mpPrefs->SetKeyValue<int>(Symbol("Auto-acted Animation Priority Default"), 12, true);
    mpPrefs->SetKeyValue<TRange<float>>(Symbol("Auto-acted Animation Scale Range Default"), TRange<float>{0.5f, 2.0f},
                                        true);
    // A value of another type counts as absent.
    mpPrefs->SetKeyValue<String>(Symbol("Auto-acted Animation Pre-delay Default"), String("soon"), true);
    StyleGuide seeded;
    EXPECT_EQ(seeded.GetFadeTime(), 0.5f);
    EXPECT_EQ(seeded.GetPriority(), 12);
    EXPECT_EQ(seeded.GetScaleRange().max, 2.0f);
    // The preference holds a String where a float is wanted, so the built-in 0 stays.
    EXPECT_EQ(seeded.GetPreDelay(), 0.0f);
    EXPECT_TRUE(seeded.mbGeneratesLookAts);
    EXPECT_EQ(seeded.mDefPaletteClassID, -1);
}

} // namespace
} // namespace acting_test

namespace acting_test {
namespace {

// Cut map files do not load: the cache says so in one line and keeps nothing.
class ActingMapFilesTest : public ActingMapsTest {
protected:
    // Tries every length short of the whole: a map of 20 bytes gives files of 0 to 19 bytes, none
    // of which may load. The length is in the trace, so a failure points at the byte where the cut
    // was accepted.
    template <class T>
    void ExpectEveryCutFails(T& whole, const char* extension)
    {
        const std::vector<uint8_t> bytes = Write(whole);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            // Each cut has its own file name, so that the cache cannot answer for one with what it
            // knows of another.
            const std::string name = "cut" + std::to_string(cut) + "." + extension;
            WritePayloadFile(FolderFile(name),
                             std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
            mCapture.Clear();
            EXPECT_EQ(Handle<T>(String(name.c_str())).GetObject(), nullptr);
            // Adds 1 for each matching line, since the comparison converts to 0 or 1. Exactly one
            // is wanted: no silent failure and no repeated report.
            int failures = 0;
            for (const velmora_test::ConsoleLine& line : mCapture.Lines())
                failures += line.text.starts_with("Failed to load: ");
            EXPECT_EQ(failures, 1) << mCapture.Text();
        }
        // The uncut bytes must load. Otherwise the failures above could come from the way these
        // files are written and not from the cuts.
        WritePayloadFile(FolderFile(std::string("whole.") + extension), bytes);
        EXPECT_NE(Handle<T>(String("whole.") + extension).GetObject(), nullptr);
    }
};

TEST_F(ActingMapFilesTest, CutActorMapsFail)
{
    // Fills both the agent map and the set of action actors, so that cuts fall in either part.
    ActorAgentMapper actors;
    actors.mActorAgentMap.SetKeyValue<String>(Symbol("keeper"), String("Keeper_Agent"), true);
    actors.mActionActors.insert(String("Guard"));
    ExpectEveryCutFails(actors, "aam");
}

TEST_F(ActingMapFilesTest, CutOverrideMapsFail)
{
    StyleGuideMapper map;
    // One pair is enough for cuts to fall in the count, the key and the value.
    map.mStyleGuideMap[Handle<StyleGuide>("a.style")] = Handle<StyleGuide>("b.style");
    ExpectEveryCutFails(map, "sgm");
}

TEST_F(ActingMapFilesTest, CountsPastTheStreamFail)
{
    std::vector<uint8_t> bytes(4);
    // 0x10000000 is 268435456 entries, yet the file ends right after these four bytes. Loading has
    // to give up instead of trusting the count.
    const int32_t count = 0x10000000;
    std::memcpy(bytes.data(), &count, sizeof(count));
    WritePayloadFile(FolderFile("huge.sgm"), bytes);
    EXPECT_EQ(Handle<StyleGuideMapper>("huge.sgm").GetObject(), nullptr);
}

} // namespace
} // namespace acting_test
