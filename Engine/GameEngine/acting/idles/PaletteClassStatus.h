#pragma once

#include <cstdint>

#include "acting/palettes/ActingPaletteClass.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/controllers/PlaybackController.h"
#include "containers/Callbacks.h"
#include "core/text/String.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class StyleGuide;

// One request for an agent's idle slot: a mood (a palette class and one of
// its groups) or an explicit animation or chore, looping on a controller of
// its own that fades in over the status before it (`mpPrevious`). Once the
// new idle is fully in, the previous status is faded out in 0.01 s; when it
// ends, this one drops back to the base priority.
//
// The slot chains (MoodIdleChains.h) own the statuses; a status only ever
// points at its predecessor, and each link is undone from both ends: the
// predecessor calls its end callbacks when it ends or is deleted, and the
// follower takes its callback back when it lets go. Main thread only.
class ActingPaletteClass::PaletteClassStatus : public Periodic {
public:
    enum State : int32_t {
        eRequested = 1,
        eFadingIn = 2,
        eSteady = 3,
        eFadingOut = 4,
        eFinished = 5,
    };
    enum Type : int32_t { eMood = 1, eExplicitIdle = 2 };
    static constexpr int32_t kBasePriority = -600;

    // A requested status (state 1) of priority kBasePriority, or one above
    // `previous`'s; not started.
    PaletteClassStatus(const String& agentName, int32_t type, PaletteClassStatus* previous, int32_t ownerId);
    // Tells the statuses waiting on this one, ends an idle still playing
    // (nothing else could stop it once its status is gone) and lets go.
    ~PaletteClassStatus() override;

    // The frame's step: starts a requested status, ends the predecessor once
    // this idle is fully in, finishes once a fade-out reached 0.
    void Update() override;
    // Plays the idle (state 1 only): fading in over the predecessor, its loop
    // in phase with the predecessor's, and sets the agent's "Talking Idle"
    // and "Mumble Mouth Animation"; nothing to play makes it steady at once.
    void Start();
    // Fades out over `t` seconds (-1: the group's transition time) when
    // playing; otherwise, or for `t` <= 0, ends at once.
    void Stop(float t);
    // Ends at once: stops the predecessor, tells the waiting statuses, releases.
    void Finish();
    // Lets go of predecessor and controller (a fade under way goes on by
    // itself); finished (state 5), waiting for the monitor.
    void Release();
    void OnControllerComplete(PlaybackController* controller);
    void OnPreviousEnded(Ptr<PaletteClassStatus>* previous);

    // Plays `idle` on the agent as a looping controller of that priority,
    // faded in over `t` with `curve`, the guide kept loaded while it plays.
    // Null when neither the animation nor the chore loads, or (with a line)
    // when the animation's agent does not exist.
    static Ptr<PlaybackController> TransitionIn(const AnimOrChore& idle, int32_t priority, const String& agentName,
                                                const Handle<StyleGuide>& guide, float t, int32_t curve);

    // The played group; null for an explicit idle, after release and when
    // the class no longer has the group.
    ActingPaletteGroup* GetGroup() const;
    bool IsMood() const { return mStatusType == eMood; }

    static const char* GetMetaTypeName() { return "ActingPaletteClass::PaletteClassStatus"; }

    String mAgentName;
    ActingPaletteClass* mpPaletteClass = nullptr;
    int32_t mGroupID = -1;
    Ptr<PlaybackController> mpController;
    PaletteClassStatus* mpPrevious = nullptr;
    int32_t mOwnerID = -1;
    int32_t mState = eRequested;
    int32_t mPriority = kBasePriority;
    Handle<StyleGuide> mhStyleGuide;
    AnimOrChore mOwnIdle;
    int32_t mStatusType = eMood;
    Callbacks mEndCallbacks;

private:
    // The fade-in time of Start.
    float FadeInTime() const;
    void WatchPrevious();
    void ForgetController();
    // Sets the agent's talking idle and mumble-mouth animation from the group.
    void SetAgentIdleKeys(const ActingPaletteGroup* group) const;
};

// The monitor: deletes the finished statuses once a frame.
class ActingPaletteClass::PaletteClassMonitor : public Periodic {
public:
    void Update() override { ActingPaletteClass::PurgeFinishedStatuses(); }
};
