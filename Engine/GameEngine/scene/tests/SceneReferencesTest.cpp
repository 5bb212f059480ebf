/*
 * Drives references between scenes and counts the cache locks they cost. An entry in a scene's
 * reference list holds one lock on the scene it names, and an initialized scene holds a further
 * one on the scenes it reaches through its references. The lock tests read the counts first and
 * compare later readings with them, so each states what a step took or gave back. Other tests
 * follow what hangs on a reference: borrowed agents, imported records and chains of agent records.
 * Refused or cut references show up as captured output lines, compared word for word.
 */
#include "SceneTestSupport.h"

using scene_test::Line;
using scene_test::Lines;
using scene_test::SceneTest;
using Names = std::vector<std::string>;

namespace {

class SceneReferencesTest : public SceneTest {
protected:
    static int32_t Locks(Scene& scene) { return scene.GetCacheInfo()->mLockCount; }
};

TEST_F(SceneReferencesTest, TheSameReferenceTwiceKeepsOneEntryAndOneLock)
{
    Scene& shared = NewScene("Shared.scene");
    Scene& street = NewScene("Street.scene");
    const int32_t before = Locks(shared);
    street.AddReferenceScene(shared.GetHandle());
    // This handle is made from the name instead of from the object, yet it leads to the same
    // cached scene, so it counts as a duplicate: the size stays 1 and the lock count stays one
    // above the start.
    street.AddReferenceScene(Handle<Scene>(String("Shared.scene")));
    EXPECT_EQ(street.GetReferencedScenes().GetSize(), 1);
    EXPECT_EQ(Locks(shared), before + 1);

    // A scene that does not load is ignored.
    street.AddReferenceScene(Handle<Scene>(String("Missing.scene")));
    EXPECT_EQ(street.GetReferencedScenes().GetSize(), 1);
}

TEST_F(SceneReferencesTest, ALiveSceneTakesAnActivityLockThatItsShutdownReturns)
{
    Scene& shared = NewScene("Shared.scene");
    Scene& street = NewScene("Street.scene");
    const int32_t before = Locks(shared);
    street.Initialize();
    // Street is already live here, so one call takes two locks: the entry's and the activity lock.
    // The shutdown returns only the second, because the entry stays in the list.
    street.AddReferenceScene(shared.GetHandle());
    EXPECT_EQ(Locks(shared), before + 2);
    street.Shutdown();
    EXPECT_EQ(Locks(shared), before + 1);

    // The restart takes the activity lock again for the entry that remained. Removal then returns
    // both, and the later shutdown must find nothing left to return, or the count would fall below
    // its start.
    street.Initialize();
    street.RemoveReferenceScene(shared.GetHandle());
    EXPECT_EQ(street.GetReferencedScenes().GetSize(), 0);
    EXPECT_EQ(Locks(shared), before);
    street.Shutdown();
    EXPECT_EQ(Locks(shared), before);
}

TEST_F(SceneReferencesTest, AChainOfReferencesIsLockedOnEveryLevel)
{
    Scene& g = NewScene("G.scene");
    Scene& f = NewScene("F.scene");
    Scene& s = NewScene("S.scene");
    f.AddReferenceScene(g.GetHandle());
    s.AddReferenceScene(f.GetHandle());
    // Read after the references are made, so the entries' own locks are already in these numbers
    // and the +1 below is purely the start's.
    const int32_t fBefore = Locks(f);
    const int32_t gBefore = Locks(g);
    s.Initialize();
    EXPECT_EQ(Locks(f), fBefore + 1);
    EXPECT_EQ(Locks(g), gBefore + 1);
    s.Shutdown();
    EXPECT_EQ(Locks(f), fBefore);
    EXPECT_EQ(Locks(g), gBefore);
    EXPECT_TRUE(CapturedLines().empty());
}

// A reference added to a live scene is locked through to its bottom, as the
// scene's start locks the others, and the shutdown gives back what was
// taken: no more (a scene below that gained a reference meanwhile keeps its
// locks) and no less.
TEST_F(SceneReferencesTest, LocksThroughAReferenceTwoLevelsDeepComeBackWhole)
{
    Scene& h = NewScene("H.scene");
    Scene& g = NewScene("G.scene");
    Scene& f = NewScene("F.scene");
    Scene& s = NewScene("S.scene");
    f.AddReferenceScene(g.GetHandle());
    const int32_t fBefore = Locks(f);
    const int32_t gBefore = Locks(g);
    s.Initialize();
    s.AddReferenceScene(f.GetHandle());
    EXPECT_EQ(Locks(f), fBefore + 2); // the entry and the live scene's
    EXPECT_EQ(Locks(g), gBefore + 1);
    // H joins below G while S is live. G itself was not started, so this adds G's entry lock only;
    // S does not pick up a lock on H.
    const int32_t hBefore = Locks(h);
    g.AddReferenceScene(h.GetHandle());
    EXPECT_EQ(Locks(h), hBefore + 1); // the entry of G
    // F drops from +2 to +1 and G from +1 to 0, while H stays at +1. A shutdown that walked the
    // present references would also release H, which S had not locked.
    s.Shutdown();
    EXPECT_EQ(Locks(f), fBefore + 1);
    EXPECT_EQ(Locks(g), gBefore);
    EXPECT_EQ(Locks(h), hBefore + 1);

    // Removed from a live scene: the locks taken through it go with it.
    s.Initialize();
    EXPECT_EQ(Locks(h), hBefore + 2);
    s.RemoveReferenceScene(f.GetHandle());
    EXPECT_EQ(Locks(f), fBefore);
    EXPECT_EQ(Locks(g), gBefore);
    EXPECT_EQ(Locks(h), hBefore + 1);
    s.Shutdown();
    EXPECT_EQ(Locks(f), fBefore);
    EXPECT_EQ(Locks(h), hBefore + 1);
    EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(SceneReferencesTest, AReferenceThatWouldCloseACycleIsRefused)
{
    Scene& g = NewScene("G.scene");
    Scene& f = NewScene("F.scene");
    Scene& s = NewScene("S.scene");
    f.AddReferenceScene(g.GetHandle());
    s.AddReferenceScene(f.GetHandle());
    mCapture.Clear();
    s.AddReferenceScene(s.GetHandle());
    // S already leads to G by way of F, so the check has to look past direct references: G to S
    // would close the ring S, F, G, S.
    g.AddReferenceScene(s.GetHandle());
    EXPECT_EQ(s.GetReferencedScenes().GetSize(), 1);
    EXPECT_EQ(g.GetReferencedScenes().GetSize(), 0);
    EXPECT_EQ(CapturedLines(),
              (Lines{Line{0, "",
                          "Scene::AddReferenceScene: \"S.scene\" can't reference \"S.scene\", the references would "
                          "form a cycle."},
                     Line{0, "",
                          "Scene::AddReferenceScene: \"G.scene\" can't reference \"S.scene\", the references would "
                          "form a cycle."}}));
}

TEST_F(SceneReferencesTest, ACycleInLoadedReferencesIsReportedAndNotFollowed)
{
    Scene& f = NewScene("F.scene");
    Scene& s = NewScene("S.scene");
    // AddReferenceScene would refuse the second of these links, so the cycle is put in place by
    // another route to reach the check made at start.
    ReferenceAsLoaded(s, f);
    ReferenceAsLoaded(f, s);
    const int32_t fBefore = Locks(f);
    const int32_t sBefore = Locks(s);
    s.Initialize();
    // S's own activity lock, and F's from the walk; the way back is cut.
    EXPECT_EQ(Locks(s), sBefore + 1);
    EXPECT_EQ(Locks(f), fBefore + 1);
    s.Shutdown();
    EXPECT_EQ(Locks(s), sBefore);
    EXPECT_EQ(Locks(f), fBefore);
    // The shutdown gives back the locks the start took: no second walk.
    EXPECT_EQ(CapturedLines(),
              (Lines{Line{0, "",
                          "Scene::LockReferencedScenes: the references of \"F.scene\" lead back to \"S.scene\"; that "
                          "reference is not followed."}}));
}

TEST_F(SceneReferencesTest, RemovingAReferenceQueuesTheAgentsBorrowedFromIt)
{
    Scene& shared = NewScene("Shared.scene");
    Scene& street = NewScene("Street.scene");
    street.AddReferenceScene(shared.GetHandle());
    Scene::AgentInfo* borrowed = street.AddAgent("Lamp", Handle<PropertySet>());
    borrowed->mhReferenceScene = shared.GetHandle();
    // This record names no reference scene, so its agent must stay out of the delete queue when
    // Shared is removed.
    Scene::AgentInfo* own = street.AddAgent("Dog", Handle<PropertySet>());
    street.Initialize();
    street.CreateAgentFromInfo(borrowed);
    ASSERT_TRUE(own->mpAgent);

    street.RemoveReferenceScene(shared.GetHandle());
    ASSERT_EQ(street.GetAgentsToDelete().GetSize(), 1);
    EXPECT_EQ(street.GetAgentsToDelete()[0].get(), borrowed->mpAgent.get());
    // Not referenced (any more): nothing happens.
    street.RemoveReferenceScene(shared.GetHandle());
    EXPECT_EQ(street.GetAgentsToDelete().GetSize(), 1);
}

TEST_F(SceneReferencesTest, ImportCopiesTheRecordsWhoseNameContainsTheFilter)
{
    const Symbol kWeight("Weight");
    Scene& props = NewScene("Props.scene");
    props.AddAgent("Lamp", Handle<PropertySet>())->mAgentSceneProps.SetKeyValue<float>(kWeight, 2.0f, true);
    props.AddAgent("Ladder", Handle<PropertySet>());
    props.AddAgent("lantern", Handle<PropertySet>());
    props.AddAgent("Crate", Handle<PropertySet>());
    Scene& street = NewScene("Street.scene");
    street.AddAgent("Ladder", Handle<PropertySet>());

    struct Case {
        const char* mFilter;
        std::set<std::string> mImported;
    };
    // The cases build on each other in the same Street. "La" matches Lamp and Ladder but, being
    // case-sensitive, not lantern; Ladder is already there, so only Lamp comes in. The empty
    // filter matches all four, and the two now present are skipped, leaving lantern and Crate.
    const Case cases[] = {{"Nothing", {}}, {"La", {"Lamp"}}, {"", {"lantern", "Crate"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFilter);
        mCapture.Clear();
        const Set<String> imported = street.Import(props.GetHandle(), String(c.mFilter));
        std::set<std::string> names;
        for (const String& name : imported)
            names.insert(name.ToStdString());
        EXPECT_EQ(names, c.mImported);
    }
    EXPECT_EQ(RecordNames(street), (Names{"Ladder", "Lamp", "lantern", "Crate"}));
    Scene::AgentInfo* lamp = street.FindAgentInfo(Symbol("Lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->mpAgent);
    float weight = 0.0f;
    EXPECT_TRUE(lamp->mAgentSceneProps.GetKeyValue<float>(kWeight, weight, 1));
    EXPECT_EQ(weight, 2.0f);
    // The last import with an empty filter met Lamp and Ladder again.
    EXPECT_EQ(CapturedLines(),
              (Lines{Line{0, "",
                          "Scene::Import: Can't import \"Lamp\", an agent with the same name already exists in "
                          "\"Street.scene\"."},
                     Line{0, "",
                          "Scene::Import: Can't import \"Ladder\", an agent with the same name already exists in "
                          "\"Street.scene\"."}}));
    EXPECT_TRUE(street.Import(Handle<Scene>(String("Missing.scene")), String()).empty());
}

TEST_F(SceneReferencesTest, AReferenceChainThatRunsIntoItselfIsCut)
{
    Scene& a = NewScene("A.scene");
    Scene& b = NewScene("B.scene");
    Scene::AgentInfo* inA = a.AddAgent("Lamp", Handle<PropertySet>());
    Scene::AgentInfo* inB = b.AddAgent("Lamp", Handle<PropertySet>());
    inA->mhReferenceScene = b.GetHandle();
    inB->mhReferenceScene = a.GetHandle();
    // The two Lamp records name each other's scene, so the chain runs from A to B and back.
    // Applying and unlinking walk it separately, and each has to stop by itself and report once.
    Scene::ApplyReferenceChain(inA);
    Scene::UnlinkReferenceParents(inA);
    EXPECT_TRUE(inA->mAgentSceneProps.GetParentList().empty());
    EXPECT_EQ(CapturedLines(),
              (Lines{Line{0, "",
                          "Scene::ApplyReferenceChain: the references of agent \"Lamp\" lead back to it; the chain is "
                          "cut there."},
                     Line{0, "",
                          "Scene::UnlinkReferenceParents: the references of agent \"Lamp\" lead back to it; the chain "
                          "is cut there."}}));
}

} // namespace
