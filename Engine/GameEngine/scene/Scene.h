#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/intrusive/set.hpp>

#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "meta/MetaOperationId.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/HandleObjectInfo.h"
#include "resource/Ptr.h"
#include "scene/agents/Agent.h"
#include "scene/agents/SceneAgentInfo.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/render/SceneAfterEffects.h"
#include "scene/render/SceneLook.h"
#include "scene/render/SceneRenderList.h"
#include "scene/render/SceneViewportObject.h"

class Camera;
class LightGroup;
class LightInstance;
class ShadowManager;
class SceneRenderSeam;
class Scene;
class WalkBoxes;

// One place of the game world: a "scene" resource owning the records of its
// agents, its camera layers, light groups and lights, and the look settings
// its own agent's keys drive. Scenes live in the resource cache. An
// initialized scene is live: its agents exist and it stands in the global
// scene list, which is ordered by render priority (stable: a scene goes after
// those of equal priority). A live scene holds one handle count and one lock
// on its own cache record, so the cache keeps it until it is shut down.
//
// Scripts never open or close scenes directly: they queue requests
// (scene/requests/SceneRequests.h) that ProcessPendingOpens carries out once
// a frame. Everything here belongs to the main thread; nothing is locked.
class Scene : public WeakPointerID, public ListNode<Scene, 0> {
public:
    using AgentInfo = SceneAgentInfo;

    // A queued add request (SceneAdd): the scene's resource name and a Lua
    // command run after the scene is added (may be empty).
    struct AddSceneInfo {
        String mSceneName;
        String mCommand;
    };

    // A named stack of cameras, held weakly (the front is the top). The base
    // layer is named after the scene and made by Initialize; chores add
    // layers of their own while they play. Layers live from their creation
    // until they are removed or the scene shuts down. Entries of destroyed
    // cameras are dropped when the top is next asked for.
    class CameraLayer : public ListNode<CameraLayer, 0> {
    public:
        static constexpr TypePoolCounts kBlockPool = {"CameraLayer", 64, 32};

        ~CameraLayer() { Clear(); }

        // The first live camera from the top; dead entries met on the way
        // are removed. Null when none is left.
        Camera* GetTopCamera();
        // Puts the camera on top and tells the scene; nothing for null or
        // for the camera already on top.
        void PushCamera(Camera* camera);
        // Removes every entry of the camera; the scene is told only when it
        // was the scene's active camera.
        void RemoveCamera(Camera* camera);
        // Removes every entry of the camera (null: every dead entry) and
        // tells the scene in any case.
        void RemoveAllEntriesOf(Camera* camera);
        // Makes the camera the only entry (null: empties the layer); nothing
        // when it already is.
        void SetCamera(Camera* camera);
        // The camera of the scene's agent of that name. No such record:
        // the layer is emptied; a record whose agent is not created yet:
        // nothing changes.
        void SetCameraByAgentName(const String& name);
        // Empties the stack and the name and forgets the scene.
        void Clear();
        int GetStackSize() const { return static_cast<int>(mCameraStack.size()); }

        Scene* mpScene = nullptr;
        String mName;
        int32_t mOwnerId = 0;
        List<WeakPointer<Camera>> mCameraStack;
    };

    // Records ordered by agent name Symbol (the 64-bit value); a name
    // already in the set is not inserted again.
    struct AgentInfoKey {
        using type = uint64_t;
        type operator()(const AgentInfo& record) const { return record.mAgentNameSymbol.mCrc64; }
    };
    using AgentInfoSet = boost::intrusive::set<AgentInfo, boost::intrusive::key_of_value<AgentInfoKey>,
                                               boost::intrusive::constant_time_size<false>>;
    using SceneList = LinkedList<Scene, 0>;
    using AgentInfoList = LinkedList<AgentInfo, 0>;
    using RenderObjectList = LinkedList<RenderObjectInterface, 0>;
    using ViewportList = LinkedList<SceneViewportObject, 0>;

    // The live scenes in render order (lowest priority first). Walk it with
    // SceneList::Next; only Scene links and unlinks scenes.
    static const SceneList& GetSceneList() { return sSceneList; }

    Scene();
    // Shuts the scene down first (safe on a scene that is not live), then
    // frees its groups, records and references.
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- the global scene list ----
    // (in SceneList.cpp)

    // Shuts every live scene down, after clearing the acting state, the
    // dialogs, the triggers' inside lists and the movers. The scenes stay in
    // the cache, unlocked. Safe from inside a scene's own shutdown (that
    // scene finishes on its own).
    static void RemoveAll();

    // Lookups walk the list from first to last. Names compare ignoring case;
    // hidden scenes count.
    static Ptr<Scene> FindByName(const String& name);
    static bool IsActive(const String& name);
    // The first scene of the list that is not hidden; null when there is none.
    static Ptr<Scene> GetBottomScene();
    // Its name, or empty.
    static String GetBottomSceneName();

    // ---- open, add and remove (requests are in SceneRequests.h) ----
    // (in SceneLifecycle.cpp)

    // Once a frame, before the script update: queued agent deletions, then
    // the pending open, the queued adds and the queued removals, each queue
    // taken out at the start of its own step (a request made meanwhile waits
    // for the next frame). Opens and adds wait while there is no Lua state.
    static void ProcessPendingOpens();
    // Makes a loaded scene live. A live scene prints one line and stays as it is.
    void Initialize();
    // Makes a live scene dead again: agents destroyed (records of transient
    // ones deleted), groups and layers deleted, out of the list, the cache
    // record released. Safe on a scene that is not live.
    void Shutdown();
    // Prepares the render objects of visible agents ahead of the first frame
    // and prints the preload line; nothing when the scene is not preloadable.
    void Preload();

    // ---- accessors ----
    // (in SceneList.cpp, modules/SceneModule.cpp)

    const String& GetName() const { return mName; }
    void SetName(const String& name) { mName = name; }
    bool IsInitialized() const { return mbActive; }
    bool IsHidden() const { return mbHidden; }
    // Only the flag; the scene's own agent drives it through its visibility.
    void SetHidden(bool hidden) { mbHidden = hidden; }
    int32_t GetRenderPriority() const { return mRenderPriority; }
    // Stores the value; a live scene moves to its place in the list (after
    // the scenes of equal priority).
    void SetRenderPriority(int32_t priority);
    // Bit 0: the save-game service leaves the scene's agents out.
    Flags& GetFlags() { return mSceneFlags; }
    void SetExcludeFromSaveGames(bool exclude) { mSceneFlags.Set(kExcludeFromSaveGames, exclude); }
    bool IsExcludedFromSaveGames() const { return mSceneFlags.Test(kExcludeFromSaveGames); }
    // A new value flags the scene's playback controllers (kTimeScaleControllerFlag).
    void SetTimeScale(float scale);
    float GetTimeScale() const { return mTimeScale; }
    // Lets the old walk boxes go, then locks and loads the new ones.
    void SetWalkBoxes(const HandleBase& walkBoxes);
    // A handle on the scene's own cache record; empty without one.
    Handle<Scene> GetHandle() const { return Handle<Scene>(mpCacheInfo); }
    HandleObjectInfo* GetCacheInfo() const { return mpCacheInfo; }

    // ---- agents ----
    // (in agents/SceneAgents.cpp)

    // Makes or finds the record of an agent at the origin, unrotated and not
    // transient; the agent itself is created when the scene is initialized.
    AgentInfo* AddAgent(const String& name, const Handle<PropertySet>& parentProps);
    // Queues the agent for deletion at the start of the next frame's scene
    // step (or at shutdown). Refused with a console line while the scene shuts
    // down; an agent already queued stays queued once. An agent destroyed
    // meanwhile by other means leaves a dead entry that is passed over.
    void DestroyAgent(const Ptr<Agent>& agent);
    const DCArray<WeakPointer<Agent>>& GetAgentsToDelete() const { return mAgentsToDelete; }

    // ---- agent records ----
    // (in agents/SceneRecords.cpp)
    //
    // A record's agent reads its values through a chain of property sets:
    // agent set -> the agent's transient set -> its runtime set (the one saved
    // games keep) -> the record's scene set -> the sets the record was made
    // with and, for a borrowed agent, the same-named record's scene set in the
    // referenced scene, and so on down the references.

    // Resource names of an agent's sets in this scene: the name and the
    // scene's name joined by a colon in double quotes, then " Scene
    // Properties", " Runtime Properties" or " transient Properties".
    String GetAgentScenePropsName(const String& agentName) const;
    String GetAgentRuntimePropsName(const String& agentName) const;
    String GetAgentTransientPropsName(const String& agentName) const;

    // The record whose name has that Symbol, or null.
    AgentInfo* FindAgentInfo(Symbol name) const;
    // The agent of the record named like the scene, or null.
    Ptr<Agent> GetSceneAgent() const;
    // A handle on the record's scene set; empty without a record.
    Handle<PropertySet> GetAgentSceneProps(const String& name) const;
    // The record's runtime-set handle; empty without a record.
    Handle<PropertySet> GetAgentRuntimeProps(const String& name) const;
    // Inserts every record's name.
    void GetAgentNames(Set<String>& names) const;

    // Records: a new one gets the defaults, the name, the start values and
    // the parents, and goes to the end of the list; an existing one is left
    // alone unless the request is transient, which rewrites its start values
    // and parents. Null only when the heap refuses a new record.
    AgentInfo* AddAgentInfo(const String& name, const Handle<PropertySet>& parentProps, const Vector3& position,
                            const Quaternion& rotation, bool transient);
    // The record's scene set loses its parents and gets `parentProps`, or,
    // when that set's property flags have kInheritParentsOnly, its parents.
    void SetAgentSceneParents(AgentInfo* record, const Handle<PropertySet>& parentProps);
    // Writes the default start values into the record's scene set.
    void InitAgentSceneDefaults(AgentInfo* record);
    // Creates the record's agent with its property-set chain and start
    // transform; a runtime set already loaded for it is kept. The agent is
    // set up later by the pending pass (only while the scene is active).
    void CreateAgentFromInfo(AgentInfo* record);
    // Makes or finds the record and creates its agent, then runs the pending
    // set-up pass, so an agent of a live scene is set up when this returns.
    // A name whose agent exists answers that agent with a console line (a
    // transient request still rewrites the record first). Null when no agent
    // can be made or it was destroyed during its own set-up.
    Ptr<Agent> CreateAgent(const String& name, const Handle<PropertySet>& parentProps, const Vector3& position,
                           const Quaternion& rotation, bool transient);

    // Record order (the list order). InsertAgent moves A's record before the
    // first record named exactly B (case-sensitive); nothing when either is
    // missing or they are the same.
    void InsertAgent(const String& name, const String& before);
    void MoveAgentToFront(const Ptr<Agent>& agent);
    void MoveAgentToBack(const Ptr<Agent>& agent);
    void MoveAgentUp(const Ptr<Agent>& agent);
    void MoveAgentDown(const Ptr<Agent>& agent);
    // The scene module's attach step: a scene agent whose set inherits the
    // module file gets the object that binds its scene keys to the scene;
    // a borrowed agent gets none.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Instantiates the agents the scene borrows from the scenes it references:
    // each name of a referenced scene gets a record here (drawing from the
    // deepest reference that holds the name) and an agent; a name whose agent
    // already lives here is reported and skipped. A circle of references met
    // in loaded data is reported and not followed.
    void CreateReferencedAgents();
    // Records borrowed from loaded referenced scenes lose their links to them.
    void UnlinkAllReferenceParents();
    // Deletes the queued agents, their records and, where the rules say so,
    // their runtime sets; then empties the queue.
    void ProcessAgentDeletions();
    // Unlinks and frees every record.
    void DeleteAllAgentInfos();
    const LinkedList<AgentInfo, 0>& GetAgentList() const { return mAgentList; }

    // ---- capture, restore and rename ----
    // (in agents/SceneAgentCapture.cpp)
    //
    // Flag words: kCaptureTransform (position, rotation and attachment),
    // kCaptureVisibility; any of kCaptureFromReference: capture writes into the
    // first parent of the record's scene set, restore reads the same-named
    // record of the reference scene instead of the runtime set. Scripts pass
    // kCaptureAll. An agent without a record here is left alone.

    // The agent's current state into its record (keys made local first).
    void CaptureAgentInfo(const Ptr<Agent>& agent, uint32_t flags);
    // The agent back into the state its record describes. An attachment
    // naming an agent or a node that does not exist leaves it where it is.
    void RestoreAgent(const Ptr<Agent>& agent, uint32_t flags);
    void RestoreAllAgents(uint32_t flags);
    // Captures every agent; records without an agent are removed (one line each).
    void SetAllAgentInitial(uint32_t flags);
    // The agent's modules made again, then its full recorded state.
    void ResetAgent(const Ptr<Agent>& agent);
    // Renames the agent with its record, scene set and runtime set, and points
    // the agents attached to its root node at the new name.
    Ptr<Agent> RenameAgent(const Ptr<Agent>& agent, const String& name);
    // Prints every record: its name, whether its agent exists, its parents.
    void DumpAgentInfo() const;

    static constexpr uint32_t kCaptureTransform = 0x1;
    static constexpr uint32_t kCaptureVisibility = 0x2;
    static constexpr uint32_t kCaptureFromReference = 0xF0000000u;
    static constexpr uint32_t kCaptureAll = 0x0FFFFFFF;

    // ---- referenced scenes ----
    // (in SceneReferences.cpp)

    // Borrows the agent records of a loaded scene: one entry (with its lock)
    // per scene, one more lock while this scene is live, and the borrowed
    // agents are created. Nothing for a scene that does not load or is
    // already referenced; refused with a console line when the scene is this
    // one or already reaches this one through its own references.
    void AddReferenceScene(const Handle<Scene>& scene);
    // Drops the entry (and the live lock) and queues the deletion of the
    // agents borrowed from it. Nothing when it is not referenced.
    void RemoveReferenceScene(const Handle<Scene>& scene);
    const DCArray<HandleLock<Scene>>& GetReferencedScenes() const { return mReferencedScenes; }
    // One more lock on every scene reachable through the references, once per
    // path; a cycle met in loaded data is reported and not followed again.
    // The unlock gives back exactly the locks taken (those of references added
    // or removed meanwhile included), however the references below changed.
    void LockReferencedScenes();
    void UnlockReferencedScenes();
    // Copies the records of another scene whose name contains `filter` (all
    // when empty) into this one and creates their agents; a name this scene
    // already has is reported and skipped. The names copied.
    Set<String> Import(const Handle<Scene>& source, const String& filter);
    // The record's set without, then again with, the sets of the records it
    // draws from in the scenes it references (outermost level last out,
    // first in). A chain that runs into itself is reported and cut there.
    static void UnlinkReferenceParents(AgentInfo* record);
    static void ApplyReferenceChain(AgentInfo* record);
    // Writing a borrowed record names only its own parents: the write takes
    // the borrowed links off the whole chain and then puts back exactly the
    // parent lists it found (same sets, same order), so saving never changes
    // what the sets inherit.
    using SavedParentLists = std::vector<std::pair<PropertySet*, std::vector<Handle<PropertySet>>>>;
    static SavedParentLists DetachReferenceParentsForWrite(AgentInfo* record);
    static void RestoreParentLists(const SavedParentLists& saved);

    // ---- camera layers and the active camera (scene/cameras/) ----
    // (in cameras/)

    // A new layer in front of the others.
    CameraLayer* AddCameraLayer(const String& name, int32_t ownerId);
    // The first layer of that name (case counts) and owner is deleted; the
    // scene is told when it gave the active camera, and the next frame is
    // not drawn. Nothing when there is no such layer.
    void RemoveCameraLayer(const String& name, int32_t ownerId);
    // The base layer (the oldest), or null when the scene is not live.
    CameraLayer* GetCameraLayer() const { return mCameraLayers.GetTail(); }
    const LinkedList<CameraLayer, 0>& GetCameraLayers() const { return mCameraLayers; }
    // The base layer's PushCamera, RemoveCamera, SetCamera and
    // RemoveAllEntriesOf; nothing when the scene has no layer.
    void PushCamera(Camera* camera);
    void PopCamera(Camera* camera);
    void ActivateCamera(Camera* camera);
    void RemoveCameraFromBaseLayer(Camera* camera);
    // The top camera of the newest layer that has a live one; cached until
    // the next change or until that camera dies.
    Camera* GetActiveCamera();
    // Forgets the cached camera, calls each global named in
    // mCameraChangeCallbacks with the active camera's agent name (when there
    // is an active camera with an agent and a Lua state), then marks the
    // render objects with change bit 1.
    void OnCameraChanged();
    // "Active Camera": "Layer:Agent" sets that layer's camera (an empty
    // agent part never clears the base layer); a text without a colon names
    // both the layer and the agent.
    void SetActiveCameraByName(const String& text);
    // Adds the names of the agents that have a camera, and of the records
    // not created yet whose set inherits the camera module.
    void GetCameraAgentNames(Set<String>& out);
    // The cameras of the scene's agents, ordered by address.
    void GetCameras(Set<Ptr<Camera>>& out) const;
    // Appends the cameras that see the agent from the front (its head when
    // it has a skeleton with a "head" bone) and sorts the array nearest first.
    void GetCamerasFacingAgent(Agent& agent, DCArray<Ptr<Camera>>& out);

    // ---- light groups and lights ----
    // (in lights/SceneLights.cpp)

    // The group of that name; made and appended when absent and `create` is
    // set, else null.
    LightGroup* GetLightGroup(Symbol name, bool create);
    LightGroup* CreateLightGroup(Symbol name);
    void RemoveLightGroup(Symbol name);
    void DeleteLightGroups();
    const LinkedList<LightGroup, 0>& GetLightGroups() const { return mLightGroups; }
    // A light joins the scene's light list when it is made and leaves it when
    // destroyed; leaving also takes it out of each of its groups (a group
    // that no longer exists is made again, empty).
    void AddLightInstance(LightInstance* light);
    void RemoveLightInstance(LightInstance* light);
    const LinkedList<LightInstance, 0>& GetLightInstances() const { return mLightInstances; }

    // ---- render lists ----
    // (in SceneRender.cpp)

    // Joins the priority order (after objects of equal priority); an object
    // already in the list moves to its new place.
    void AddRenderObject(RenderObjectInterface* object);
    // Nothing when the object is not in the list.
    void RemoveRenderObject(RenderObjectInterface* object);
    void AddViewportObject(SceneViewportObject* viewport);
    void RemoveViewportObject(SceneViewportObject* viewport);
    int32_t CountVisibleViewports() const;
    const RenderObjectList& GetRenderObjects() const { return mRenderObjects; }
    const ViewportList& GetViewports() const { return mViewports; }
    // Sends the bits to every render object unless one of them is already
    // pending since the last list build.
    void MarkRenderObjectsDirty(uint32_t bits);
    // The first call after each initialization (or a preload) prepares the
    // render objects of visible agents; later calls do nothing.
    void PrepareToRender();
    // The frame driver has filed the objects of this visible scene into its
    // lists: the dirty bits pending since the last build are cleared.
    void MarkRenderListsBuilt() { mRenderDirtyMask = 0; }
    // After the frame is presented, hidden scenes too: every layer cleared,
    // then each viewport's end of frame.
    void EndFrame();
    // Made through RenderObjectsSeam with the scene.
    SceneRenderList& GetRenderList() { return *mpRenderList; }

    // ---- reflection ----
    // (in SceneSerialize.cpp)

    static const char* GetMetaTypeName() { return "Scene"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void* pUserData);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);
    static MetaOpResult MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);
    // Reads or writes the members, then the records in one size block. A
    // read drops transient records and indexes the others by name (a name
    // met twice stays listed but is not indexed). A record block that cannot
    // be read fails the stream and the operation; member-level mismatches
    // are left to the stream's state.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData);
    static MetaOpResult MetaOperation_GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData);
    static MetaOpResult MetaOperation_SetupChoreResource(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                         void* pUserData);
    // Runs the property sets' handle walk over every record's scene set.
    static MetaOpResult MetaOperation_WalkHandles(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData);

    static constexpr uint32_t kExcludeFromSaveGames = 0x1;
    static constexpr uint32_t kTimeScaleControllerFlag = 0x100000;
    // Property flag of a record's scene set once an agent has been made from
    // the record (what an agent's scene-properties lookup looks for).
    static constexpr uint32_t kRecordSceneSet = Agent::kScenePropsFlag;
    // Property flag of a record's scene set that a borrowed record's set
    // inherits from. A referenced scene is rarely initialized itself, so its
    // sets seldom carry kRecordSceneSet; this mark lets the unlink (before a
    // write, at shutdown) find them without making the agent's scene set
    // look like the referenced scene's.
    static constexpr uint32_t kReferenceLevelSet = 0x40000;
    // Property flag of a set given to AddAgentInfo: its parents, not the set
    // itself, become the record's parents.
    static constexpr uint32_t kInheritParentsOnly = 0x2;
    // Property flag of a runtime set that saved games leave out.
    static constexpr uint32_t kNotSaved = 0x200;
    static constexpr const char* kDefaultLightGroup = "default";

    // Fields in the order the scene declares them.
    DCArray<String> mCameraChangeCallbacks;
    float mTimeScale = 1.0f;
    bool mbActive = false;
    bool mbHidden = false;
    bool mbInputEnabled = true;
    bool mbPrepared = false;
    bool mbShuttingDown = false;
    bool mbPreloadable = true;
    String mName;
    // The renderer's, made and deleted with the scene; the frame driver
    // updates it and draws its maps. Null: the scene has none.
    ShadowManager* mpShadowManager = nullptr;
    SceneRenderSeam* mpShadowManagerOwner = nullptr;
    LinkedList<AgentInfo, 0> mAgentList;
    AgentInfoSet mAgentInfoSet;
    DCArray<HandleLock<Scene>> mReferencedScenes;
    // The locks of the live scene on what it references, each with the entry
    // of mReferencedScenes whose walk took it.
    struct ReferenceLock {
        HandleObjectInfo* mpEntry;
        HandleLock<Scene> mLock;
    };
    std::vector<ReferenceLock> mReferenceLocks;
    Flags mSceneFlags;
    Color mAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mRenderPriority = 0;
    WeakPointer<Camera> mActiveCamera;
    DCArray<WeakPointer<Agent>> mAgentsToDelete;
    LinkedList<CameraLayer, 0> mCameraLayers;
    LinkedList<LightInstance, 0> mLightInstances;
    LinkedList<LightGroup, 0> mLightGroups;
    HandleLock<WalkBoxes> mhWalkBoxes;
    HandleObjectInfo* mpCacheInfo = nullptr; // not counted
    SceneLook mLook;
    uint32_t mRenderDirtyMask = 0;
    std::unique_ptr<SceneRenderList> mpRenderList;
    RenderObjectList mRenderObjects;
    ViewportList mViewports;

private:
    // Prepares every render object of a visible agent (preload and the
    // renderer's first prepare of the scene).
    void PrepareRenderObjects();
    // Whether `target` is reachable from this scene through references.
    bool ReachesThroughReferences(const Scene* target) const;
    // Locks the entry's scene and everything below it, once per path, noting
    // each lock under the entry.
    void LockThroughReference(const HandleLock<Scene>& entry);
    void DeleteCameraLayers();
    // Inserts at the priority's place (after equal priorities); the scene must
    // not be linked.
    void LinkByPriority();

    // Set while Shutdown runs on this scene: a nested shutdown of it returns
    // at once and RemoveAll passes it by.
    bool mbInShutdown = false;

    static SceneList sSceneList;
};
