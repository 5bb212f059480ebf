#pragma once

#include <cstdint>

#include "containers/Callbacks.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "dlg/localization/LanguageRes.h"
#include "localization/classic/LanguageResource.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Agent;
class PlaybackController;

// The show and hide events of one playing line. A subtitle ties a classic or
// node-graph line to the controller that plays it; each frame it compares
// the controller's effective contribution with the last one seen and tells
// the scripts (four callback lists, called with its id) when the line shows
// or hides and when a sequence of lines begins or ends. The engine draws
// nothing itself: scripts draw, or bind a display agent whose text object
// follows the controller.
//
// Subtitles made for a chore's line belong to the line's controller; a timed
// text owns its own. Script callbacks may complete the controller, end the
// chore or delete any subtitle, this one included: no step touches a
// subtitle after a callback destroyed it. Main thread only.
class Subtitle : public Periodic, public ListNode<Subtitle, 0>, public WeakPointerID {
public:
    enum : uint32_t {
        eBeginsSequence = 0x1, // showing it begins its sequence
        eEndsSequence = 0x2,   // hiding it ends its sequence
    };

    Subtitle();
    ~Subtitle() override;

    void Update() override;

    // The first subtitle with the id (one being destroyed is not found).
    static Subtitle* FindByID(int id);
    // The first whose dialog instance is the id and whose controller shows.
    static Subtitle* FindPlayingByDlgInstanceID(int dlgInstanceId);
    static Subtitle* GetFirst() { return List().GetHead(); }
    static Subtitle* GetNext(Subtitle* subtitle) { return LinkedList<Subtitle, 0>::Next(subtitle); }
    static int GetCount() { return List().GetCount(); }

    // Binds the controller; the next update decides what shows. A subtitle
    // still bound ends that binding first (its hide and end events).
    void DisplayCommon(const Ptr<PlaybackController>& controller);
    void DisplayLanguageResource(const Ptr<PlaybackController>& controller, const Handle<LanguageResource>& line);
    void DisplayLanguageRes(const Ptr<PlaybackController>& controller, const Handle<LanguageRes>& line);
    // The agent's text object follows this subtitle's controller; an empty
    // agent unbinds.
    void BindDisplayAgent(Agent* agent);

    // The jump to the line's end happens at the next update with a controller.
    void AdvanceToEnd() { mbAdvanceToEnd = true; }
    // Of the shown subtitles, the one with the least time left (the older
    // on a tie) is advanced.
    static void AdvanceSoonestEnding();
    // After a scene opens: active sequences are forgotten with one warning.
    static void ResetSequences();
    // The script runtime's shutdown: every subtitle lets go of its controller.
    static void ReleaseAll();
    // The script runtime's shutdown: the four lists are emptied.
    static void ClearCallbacks();

    // The completion callback's target.
    void OnControllerComplete(PlaybackController* controller);
    void ReleaseController();

    bool IsHidden();
    bool HasText();

    int GetID() const { return mID; }
    int GetDlgInstanceID() const { return mDlgInstanceID; }
    Ptr<PlaybackController> GetController() const { return mpController; }
    Handle<LanguageResource> GetLanguageResource() const { return mhLanguageResource; }
    Handle<LanguageRes> GetLanguageRes() const { return mhLanguageRes; }
    Agent* GetDisplayAgent() const;
    bool IsAdvanceToEndPending() const { return mbAdvanceToEnd; }

    static Callbacks& GetCreateCallbacks();
    static Callbacks& GetDestroyCallbacks();
    static Callbacks& GetBeginSequenceCallbacks();
    static Callbacks& GetEndSequenceCallbacks();
    // How many sequences are open.
    static int GetActiveSequenceCount();
    // The id the next subtitle starts looking from (tests of the wrap).
    static void SetNextID(int id);

    static const char* GetMetaTypeName() { return "Subtitle"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mSequenceName;
    uint32_t mFlags = 0;

private:
    static LinkedList<Subtitle, 0>& List();
    static int TakeNextID();

    // Each returns false when a callback destroyed this subtitle.
    bool NotifyCreate();
    bool NotifyDestroy();
    bool BeginSequence();
    bool EndSequence();
    bool Call(Callbacks& callbacks);

    WeakPointer<Agent> mpDisplayAgent;
    Ptr<PlaybackController> mpController;
    HandleLock<LanguageResource> mhLanguageResource;
    HandleLock<LanguageRes> mhLanguageRes;
    int mID = 0;
    int mDlgInstanceID = -1;
    bool mbAdvanceToEnd = false;
    bool mbDestroying = false;
    float mLastContribution = 0.0f;
};
