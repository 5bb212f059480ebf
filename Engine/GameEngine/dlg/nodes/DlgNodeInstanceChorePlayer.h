#pragma once

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "dlg/runtime/DlgInstances.h"
#include "resource/Handle.h"

// The common part of the nodes that play a chore: the controller it plays
// on, and the crossfade that lets the node hand control on before the chore
// ends (the chore then fades out on its own).
class DlgNodeInstanceChorePlayer : public DlgNodeInstance {
public:
    // The bool control value of a chore's scene resource whose last key
    // marks the crossfade.
    static constexpr const char* kCrossfadeValueName = "Chore Crossfade";
    // Blend time of chores flagged to fade in.
    static constexpr float kDefaultBlendTime = 0.25f;
    static constexpr uint32_t kChoreFadesIn = 0x2;

    DlgNodeInstanceChorePlayer(const DlgContext& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node)
        : DlgNodeInstance(context, dlg, node)
    {
    }
    ~DlgNodeInstanceChorePlayer() override;

    void Pause() override;
    void Resume() override;
    // Stops and ends a controller that is not done yet, then lets go of it.
    void Finish() override;
    // The chore to play; empty when there is none.
    virtual Handle<Chore> GetChoreHandle() = 0;

    // Arms the crossfade from the chore's marker, if it has one.
    void StartChore();
    // Fires the crossfade once its time has come: the node is done, the
    // chore fades out over what is left of it.
    void UpdateCrossfade();

    const Ptr<PlaybackController>& GetController() const { return mpController; }
    float GetCrossfadeTime() const { return mCrossfadeTime; }

protected:
    // A new controller taken as the node's; null when none can be made.
    PlaybackController* TakeNewController();
    // The step of a live run while the chore plays.
    int UpdatePlaying();
    // The update's common opening: true when a new run starts its chore in
    // this update (marked completed until it does), false with `result` set
    // when the update ends here.
    bool StartsInThisUpdate(int& result);
    // Binds the chore to the node's controller, with the manager's speaking
    // context set to this run for the call, so that lines bound meanwhile
    // know their dialog. On failure the controller is let go of.
    bool BindChore(Chore& chore, int32_t priority, const Map<String, String>* remap);

    Ptr<PlaybackController> mpController;
    float mCrossfadeTime = -1.0f;
};

// Plays the chore its author picked, at its priority, looping or once.
class DlgNodeInstanceChore : public DlgNodeInstanceChorePlayer {
public:
    using DlgNodeInstanceChorePlayer::DlgNodeInstanceChorePlayer;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
    Handle<Chore> GetChoreHandle() override;
};
