#pragma once

#include <cstdint>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class IdleGroup;

// One idle slot of an idle group: the slot's idle chore looping on a
// controller of its own. A new idle fades in on top, one priority above the
// last, and only when its fade ends does it become the slot's current idle
// at the slot's base priority, the older ones being ended. Times and styles
// come from the instance's overrides, then the slot's preference defaults,
// then built-in constants. The group owns the instance and hears when it
// may have stopped playing (its sweep looks at nothing else); main thread
// only.
class IdleInstance {
public:
    using Controllers = std::vector<Ptr<PlaybackController>>;
    static constexpr float kDefaultTime = 0.25f;
    static constexpr int32_t kDefaultStyle = IdleTransitionSettings::eEase;
    static constexpr int32_t kDefaultPriority = 100;

    explicit IdleInstance(int slot, IdleGroup* group = nullptr);
    ~IdleInstance();
    IdleInstance(const IdleInstance&) = delete;
    IdleInstance& operator=(const IdleInstance&) = delete;

    // style 1 and time -1 take the slot's "In" (nothing plays) or
    // "Transition" values; a time of 0 switches at once. An idle that cannot
    // be had fades the slot out instead.
    void SetIdle(const Handle<Chore>& idle, int style, float time);
    // style 1 and time -1 take the slot's "Out" values.
    void FadeOut(int style, float time);
    // Stops and ends every controller of the slot.
    void StopAll();
    bool IsActive() const;

    // Fade-finished hooks.
    void MakeCurrent(PlaybackController* controller);
    void OnFadeOutFinished(PlaybackController* controller);

    // The resolved values: own override, else the slot default, else the
    // constants above.
    float GetInTime() const;
    float GetTransitionTime() const;
    float GetOutTime() const;
    int32_t GetInStyle() const;
    int32_t GetTransitionStyle() const;
    int32_t GetOutStyle() const;
    int32_t GetBasePriority() const;

    int GetSlot() const { return mSlot; }
    PlaybackController* GetCurrent() const { return mpCurrent.get(); }
    const Controllers& GetBlendingIn() const { return mBlendingIn; }
    const Controllers& GetFadingOut() const { return mFadingOut; }
    int32_t GetNextPriority() const { return mNextPriority; }

    IdleSlotDefaults mOverrides;

private:
    // Tells the group, on leaving a public call, when nothing plays any more.
    class GroupNote;

    // Takes every hook of this instance off the controller.
    void Unhook(PlaybackController& controller);
    // Unhooks, stops and ends the controller.
    void Finish(PlaybackController& controller);
    // A controller playing the chore at the next priority; null when none
    // can be made.
    Ptr<PlaybackController> StartController(Chore& chore);

    Ptr<PlaybackController> mpCurrent;
    Controllers mBlendingIn;
    Controllers mFadingOut;
    int32_t mNextPriority = kDefaultPriority;
    int mSlot = 0;
    IdleGroup* mpGroup = nullptr;
};
