#pragma once

#include <cstdint>
#include <vector>

#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/chores/DependencyLoader.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/memory/TypeBlockPool.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/EnumBase.h"
#include "meta/Flags.h"
#include "meta/ToolProps.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "resource/Ptr.h"

// The resource of ".chore" files: one timeline over several agents. It lists
// the resources it plays (each over blocks of time, shaped by its control
// curves) and the agents they act on. Playbacks only read it; editing it
// (dialogs build chores while the game runs) keeps the counts equal to the
// arrays. Owns its resources and agents. Main thread only.
class Agent;
class ChoreAgentInst;
class ChoreInst;
class PlaybackController;

class Chore {
public:
    // Chores made while a game plays (a dialog exchange's) come and go with
    // their playback: their blocks come from a pool of their own.
    static constexpr TypePoolCounts kBlockPool = {"Chore", 32, 32};

    // Bits of mFlags.
    enum : uint32_t {
        eChoreResetsNavCams = 0x1, // completing a playback resets the navigation cameras
        eChoreNew = 0x4,           // set on every new chore
        eChoreEndPause = 0x8,      // its controller pauses at the end
    };
    // Options of CreateResource.
    enum : uint32_t {
        eAddNestedAgents = 0x1,  // a nested chore's agents missing here are added
        eBindNestedAgents = 0x2, // the new resource acts on the nested chore's agents here
        eReuseSameName = 0x8,    // a resource of that name is used instead of a new one
    };
    // SetLength's value that recomputes without shrinking.
    static constexpr float kRecomputeKeepLonger = -2.0f;

    // Which stretch of a chore its length covers; stored, not read by chores.
    struct EnumExtentsMode : EnumBase {
        enum { eLangRes = 1, eSpillout = 2 };
        int mVal = 0;

        static constexpr const char* kEnumMessageName = "EnumExtentsMode";
        static const char* GetMetaTypeName() { return "Chore::EnumExtentsMode"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    Chore();
    Chore(const Chore&) = delete;
    Chore& operator=(const Chore&) = delete;
    ~Chore();

    int GetResourceCount() const { return mResources.GetSize(); }
    int GetAgentCount() const { return mAgents.GetSize(); }
    // No bounds check: callers pass an index below GetResourceCount.
    Ptr<ChoreResource> GetResource(int index) const { return mResources[index]; }
    // Empty for an index out of range.
    Ptr<ChoreAgent> GetAgent(int index) const;
    // Index of the first agent of that name (letter case ignored), or -1.
    int FindAgent(const String& name) const;
    // Empties `out`, then appends every resource index of that name (letter
    // case ignored) in order; true when there was one.
    bool FindResources(const String& name, DCArray<int>& out) const;
    // The agent of that name, appended when absent.
    int AddAgent(const String& name);
    // A new resource of that name (or, with eReuseSameName, the first
    // existing one), tied to a nested chore's agents as the options say.
    int CreateResource(const String& name, uint32_t options);
    // Takes the resource out, fixes every agent's indices and deletes it.
    void RemoveResource(int index);
    void RemoveAgent(int index);
    void Clear();
    void GetAgentNames(DCArray<String>& out) const;

    // The latest end of any resource's last block or control curve.
    float ComputeLength() const;
    // Above 0: the length. Otherwise the computed length; with
    // kRecomputeKeepLonger the length never shrinks.
    void SetLength(float length);

    // The agent-name remap playbacks use when given none (a copy is kept).
    static void SetAgentRemapTable(const Map<String, String>& table);
    static const Map<String, String>& GetAgentRemapTable();
    // Empties the remap table (engine shutdown and tests).
    static void ClearAgentRemapTable();

    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo.get(); }
    // While a playback or one of its sounds still reads the chore's control
    // curves (ChoreHold), removing one would free what it reads.
    bool IsHeldByPlayback() const { return mPlaybackHolds > 0; }
    // Removes the control curve from the resource that holds it (Animation::
    // RemoveValue): at once when no playback holds the chore, otherwise
    // once the last hold is let go, so that what plays keeps what it reads
    // and later playbacks play without it.
    void RemoveControlValue(const Ptr<AnimationValueInterfaceBase>& value);

    // ---- playing (animation/playback/) ----
    // A playback of this chore on the controller, its agents bound (through
    // `remap` when it is given and not empty, else the remap table); the
    // caller starts the controller. Null when the chore is in no cache record.
    ChoreInst* CreatePlayback(int32_t priority, const Map<String, String>* remap,
                              const Ptr<PlaybackController>& controller, bool quiet);
    // The instance of one chore agent on the world agent, its resources bound.
    ChoreAgentInst* CreateAgentInst(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent,
                                    PlaybackController* controller);
    // One driven sub-controller per enabled resource of the chore agent, its
    // curves and objects bound into the instance.
    void BindAgentResources(ChoreAgentInst& inst, ChoreAgent& choreAgent, PlaybackController* controller);
    // PlayOnAgent (3): this chore as a resource of another chore's agent
    // instance (given as user data).
    static MetaOpResult MetaOperation_AddToChoreAgentInst(void* pObj, MetaClassDescription* pClassDescription,
                                                          MetaMemberDescription* pContextDescription, void* pUserData);

    // Reflected operations (see ChoreDescriptions.cpp and ChoreSerialize.cpp).
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData);

    static const char* GetMetaTypeName() { return "Chore"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    Flags mFlags;
    float mLength = 0.0f;
    int32_t mNumResources = 0;
    int32_t mNumAgents = 0;
    DCArray<Ptr<ChoreResource>> mResources;
    DCArray<Ptr<ChoreAgent>> mAgents;
    PropertySet mEditorProps;
    int32_t mRenderDelay = 0;
    Symbol mSynchronizedToLocalization;
    String mChoreSceneFile;
    Ptr<HandleObjectInfo> mpHandleObjectInfo;
    DependencyLoader<1> mDependencies;
    ToolProps mToolProps;

private:
    friend class ChoreReader;
    friend class ChoreHold;

    // Appends one made by the caller, owned from then on.
    void AppendResource(ChoreResource* resource);
    void AppendAgent(ChoreAgent* agent);

    // The curves removed while the chore was held, removed when it is not.
    void RemoveDeferredControlValues();

    // Holds now on the chore, and the curves that wait for none (neither
    // reflected nor stored).
    int32_t mPlaybackHolds = 0;
    std::vector<AnimationValueInterfaceBase*> mDeferredRemovals;
};

// The fade time dialogs cross-fade chores with, in seconds.
float GetDefaultChoreBlendTime();
