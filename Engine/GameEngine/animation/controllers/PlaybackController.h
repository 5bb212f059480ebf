#pragma once

#include <cstdint>

#include "animation/controllers/PooledPointers.h"
#include "containers/Callbacks.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/memory/TypeBlockPool.h"
#include "core/object/WeakPointer.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "resource/Ptr.h"
#include "scene/nodes/ObjOwner.h"

class AnimationMixerValueInfo;
class HandleObjectInfo;
class Scene;

// The clock of everything that plays: animations, chores and their parts,
// sounds, voices, text and movies. A controller keeps a time inside a length,
// a contribution (the weight of whatever it drives), an additive mix, a
// priority and state flags; controllers form trees whose children carry
// their parent's activity and contribution.
//
// Every controller stands in one global list from construction on, and
// UpdateAll advances them once a frame. Holders count their references
// through Ptr<PlaybackController>; a count of 0 deletes nothing by itself:
// the next frame update (or DeleteUnreferenced) deletes the controller, so
// whoever creates one takes a reference before then. Named attachments
// (ObjOwner) die with the controller.
//
// Callbacks in the four lists are called with the controller as their value
// and its description as the value's type, in append order. Main thread
// only; nothing is locked.
class PlaybackController : public ObjOwner, public ListNode<PlaybackController, 0> {
public:
    enum : uint32_t {
        eNoPose = 0x1,
        eDriven = 0x2, // stepped by its owner only
        eJustStarted = 0x4,
        eEndReached = 0x8,
        ePlaying = 0x10,
        ePaused = 0x20,
        eLooping = 0x40,
        eParentTime = 0x80,
        eFadingIn = 0x100,
        eFadingOut = 0x200,
        eFading = 0x400,
        eScriptLocked = 0x800,
        eDone = 0x1000,
        eVoice = 0x2000,
        eNoTimeSync = 0x8000, // stepped by the real frame time
        eMusic = 0x10000,
        eEndPause = 0x20000,
        eDrift = 0x40000, // the leak check leaves it alone
        eAmbient = 0x80000,
        eTimeChanged = 0x100000,
        eGeneratedChore = 0x400000,
        ePauseWhenFaded = 0x800000,
        eActive = 0x1000000,
        eAdvancedToEnd = 0x2000000,
    };
    // Fade curves.
    enum : int32_t { eFadeLinear = 0, eFadeEased = 1 };

    static constexpr TypePoolCounts kBlockPool = {"PlaybackController", 256, 256};

    // Stopped, contribution 1, time 0, no reference; appended to the global list.
    PlaybackController();
    // Deleting (normally by the frame update): leaves the parent, the global
    // list and the script object bound to it, lets go of the locked
    // resources, deletes the attachments and the owned callbacks.
    ~PlaybackController();
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // A new controller from the "PlaybackController" pool; null when the pool
    // gives nothing.
    static PlaybackController* Create();

    // ---- references (Ptr<PlaybackController>) ----
    void ModifyRefCount(int delta) { mRefCount += delta; }

    // ---- playing ----
    // Starts or resumes; the next frame update only clears eJustStarted.
    void Play();
    // Like Play, but frozen (eJustStarted and ePaused set).
    void Pause();
    void Stop();
    void SetPlaying(bool playing);
    void EnsurePlaying(bool playing);
    // Stops when active, calls the completion callbacks, sets eDone.
    void Complete();
    // The end callbacks, then Complete.
    void End();
    bool IsPaused() const;
    // Callbacks a chore leaves on its controller for each resource's
    // sub-controller: complete with it, and play exactly while it is active.
    void CompleteWithParent(PlaybackController*) { Complete(); }
    void FollowActivity(PlaybackController* parent) { SetPlaying(parent && parent->IsActive()); }
    bool IsActive() const { return (mFlags & eActive) != 0; }

    // ---- time ----
    void SetTime(float seconds);
    void SetTimePercent(float fraction) { SetTime(mLength * fraction); }
    void SetLength(float seconds) { mLength = seconds; }
    float GetTime() const { return mTime; }
    float GetLength() const { return mLength; }
    void SetName(Symbol name) { mName = name; }

    // ---- mixing ----
    void SetContribution(float contribution);
    void SetPriority(int32_t priority);
    void SetAdditiveMix(float mix);

    // ---- fades (contribution over time) ----
    void FadeTo(float duration, float from, float to, bool pauseWhenFaded, int32_t curve);
    void FadeIn(float duration, int32_t curve);
    void FadeOut(float duration, int32_t curve);
    // `target` -1 means the outgoing controller's effective contribution (1
    // without one). The incoming controller is not started here.
    static void CrossFade(const Ptr<PlaybackController>& out, const Ptr<PlaybackController>& in, float duration,
                          float target, int32_t curve);

    // ---- trees and scenes ----
    // Null detaches. A parent holds its children (and they it) until it
    // completes or the child is given another parent.
    void SetParent(const Ptr<PlaybackController>& parent);
    Ptr<PlaybackController> GetParent() const { return mpParent; }
    // visit(child) for each child, the last attached first. Children that
    // leave meanwhile are passed over, the walking controller is not deleted
    // under the walk, and children attached meanwhile are not visited.
    template <class Visit>
    void ForEachChild(Visit&& visit)
    {
        mChildren.ForEachLatestFirst(visit);
    }
    Ptr<PlaybackController> GetRootController();
    // Takes the parent's sample time from now on.
    void SyncTimeToParent();
    // Binds the root controller to the scene whose time scale applies.
    void SetScene(Scene* scene);
    // The root's scene; null when none or when it is gone.
    Scene* GetScene();
    // The own time scale times that of this controller's own scene.
    float GetEffectiveTimeScale();

    // ---- resources kept resident while the controller lives ----
    void LockResource(HandleObjectInfo* resource);
    void ReleaseResources();

    // ---- mixer entries (called by the mixers) ----
    void AddValueEntry(AnimationMixerValueInfo* entry);
    void RemoveValueEntry(AnimationMixerValueInfo* entry);

    // ---- all controllers ----
    // The frame update: advances every controller, turns reached ends into
    // end and completion callbacks, deletes the unreferenced ones. A call
    // made while an update runs (from a callback, or from an attachment being
    // deleted) only asks the running one for another deleting pass.
    static void UpdateAll(float gameDelta, float realDelta);
    // Deletes every controller nobody references; steps nothing.
    static void DeleteUnreferenced();
    // Ends and completes every controller, then deletes the unreferenced ones.
    static void EndAll();
    static PlaybackController* GetFirst() { return sControllers.GetHead(); }
    static PlaybackController* GetNext(PlaybackController* controller) { return List::Next(controller); }
    static int GetCount() { return sControllers.GetCount(); }

    // ---- reflection ----
    static const char* GetMetaTypeName() { return "PlaybackController"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_ScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    // The leak check: a controller scripts let go of while it would play on
    // (paused or looping) is stopped and completed, with a console line.
    static MetaOpResult MetaOperation_ScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_GetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);

    // What the frame touches of a controller sits in its first two cache
    // lines (the blocks are 320 bytes, 64-byte aligned): with tens of
    // thousands of controllers the frame is bound by memory, not by its
    // arithmetic. The first line (after the attachments and the global list's
    // links) holds what the frame update reads of every controller and of a
    // playing one, the second the tree and what contributions read.
    uint32_t mFlags = 0;
    int32_t mRefCount = 0;
    float mSampleTime = 0.0f;
    float mLength = 0.0f;
    float mTime = 0.0f;
    float mTimeScale = 1.0f;

    Ptr<PlaybackController> mpParent;
    // Its children in attach order, each holding a reference.
    PooledPointers<PlaybackController, 4> mChildren;
    LinkedList<AnimationMixerValueInfo, 1> mValueEntries;
    float mContribution = 1.0f;
    float mEffectiveContribution = 1.0f;
    float mActiveContribution = 0.0f;
    int32_t mPriority = 0;

    float mAdditiveMix = 1.0f;
    int32_t mLoops = 0;
    WeakPointer<Scene> mScene;
    float mFadeStart = 0.0f;
    float mFadeDuration = 0.0f;
    float mFadeFrom = 0.0f;
    float mFadeTo = 0.0f;
    int32_t mFadeCurve = eFadeLinear;

private:
    // Callback lists of this controller running now.
    uint16_t mBusy = 0;

public:
    PooledPointers<HandleObjectInfo, 10> mLockedResources;
    Symbol mName;
    Callbacks mEndCallbacks;
    Callbacks mCompletionCallbacks;
    Callbacks mStateCallbacks;
    Callbacks mFadeCallbacks;

private:
    using List = LinkedList<PlaybackController, 0>;
    class ListWalk;

    // The topmost ancestor; this controller at a root.
    PlaybackController* Root() const;
    // Advances this controller by one frame.
    void Update(float gameDelta, float realDelta);
    // Wraps a looping time that ran past an end; answers the wrapped time.
    float WrapLoopingTime(float t);
    void AdvanceFade(float t, float gameDelta);
    void SetSampleTime(float t);
    void SetEffectiveContribution(float contribution, bool notify);
    void SetActiveContribution(float contribution);
    template <class T>
    void StoreAndTell(T& field, T value, void (AnimationMixerValueInfo::*tell)(T, T));
    void SetActive(bool active, bool force);
    // Deactivating half of Stop and Complete.
    void StopPlaying();
    void RemoveChild(PlaybackController* parent);
    void ApplyContribution();
    // Runs one callback list; the controller is never deleted meanwhile.
    void CallCallbacks(Callbacks& callbacks);
    // Not while a callback list or a walk over its children runs.
    bool IsDeletable() const { return mRefCount == 0 && mBusy == 0 && !mChildren.IsWalking(); }

    // Leaves the global list, moving on the walks that would visit it next.
    void Unlink();
    // One pass of the frame update (stepping nothing when `step` is false);
    // true when it deleted a controller.
    static bool DeletePass(float gameDelta, float realDelta, bool step);

    static List sControllers;
    static ListWalk* spWalks;
    static bool sbPassRunning;
    static bool sbPassRequested;
};
