/*
 * Runs the life of one slot's controllers, each of which moves between three places: the
 * blending-in list, the current idle and the fading-out list. SetIdle starts a controller, and its
 * fade-finished hook leads to MakeCurrent, which ends the older ones; FadeOut moves everything to
 * the fading list, from which OnFadeOutFinished drops each as it ends. Hooks are taken off before
 * a controller changes its role, so that a late callback cannot act on an old one. Lists are
 * emptied into locals before controllers are ended.
 */
#include "procedural/idles/IdleInstance.h"

#include <cmath>
#include <cstddef>

#include "animation/playback/BoundCallbacks.h"
#include "animation/playback/ChoreInst.h"
#include "procedural/idles/IdleGroup.h"

namespace {

using Hook = Method1<IdleInstance, PlaybackController, Ptr<IdleInstance>>;

constexpr float kEpsilon = 0.000001f;

bool IsZero(float time)
{
    return std::fabs(time) <= kEpsilon;
}

// Accepts -1 within the tolerance, so a time that went through float arithmetic still counts as
// unset.
bool IsUnsetTime(float time)
{
    return time >= -1.0f - kEpsilon && time <= -1.0f + kEpsilon;
}

// The first value that is set wins: own override, slot default, constant. With no override and a
// slot default of 0.5 the result is 0.5; with neither, or with null defaults, it is 0.25.
float ResolveTime(float own, const IdleSlotDefaults* defaults, IdleTransitionSettings IdleSlotDefaults::*which)
{
    if (own != IdleTransitionSettings::kUnsetTime)
        return own;
    if (defaults && (defaults->*which).mTransitionTime != IdleTransitionSettings::kUnsetTime)
        return (defaults->*which).mTransitionTime;
    return IdleInstance::kDefaultTime;
}

int32_t ResolveStyle(int32_t own, const IdleSlotDefaults* defaults, IdleTransitionSettings IdleSlotDefaults::*which)
{
    if (own != IdleTransitionSettings::eDefault)
        return own;
    if (defaults && (defaults->*which).mTransitionStyle != IdleTransitionSettings::eDefault)
        return (defaults->*which).mTransitionStyle;
    return IdleInstance::kDefaultStyle;
}

// Every field is marked unset, so a new instance follows the slot's defaults until someone writes
// an override.
IdleSlotDefaults UnsetOverrides()
{
    IdleSlotDefaults overrides;
    for (IdleTransitionSettings* settings :
         {&overrides.mTransitionInDefault, &overrides.mTransitionDefault, &overrides.mTransitionOutDefault}) {
        settings->mTransitionTime = IdleTransitionSettings::kUnsetTime;
        settings->mTransitionStyle = IdleTransitionSettings::eDefault;
        settings->mTransitionStyleDummy = IdleTransitionSettings::eDefault;
    }
    overrides.mBasePriority = IdleSlotDefaults::kUnsetPriority;
    return overrides;
}

int32_t CurveOf(int style)
{
    return style == IdleTransitionSettings::eLinear ? PlaybackController::eFadeLinear : PlaybackController::eFadeEased;
}

} // namespace

// Works from its destructor, so each early return of the function holding it is covered and
// activity is judged on the final state. Nested calls may leave several notes for one group; the
// manager's sweep removes duplicates.
class IdleInstance::GroupNote {
public:
    explicit GroupNote(IdleInstance& instance) : mInstance(instance) {}
    ~GroupNote()
    {
        if (mInstance.mpGroup && !mInstance.IsActive())
            mInstance.mpGroup->NoteMaybeIdle();
    }
    GroupNote(const GroupNote&) = delete;
    GroupNote& operator=(const GroupNote&) = delete;

private:
    IdleInstance& mInstance;
};

IdleInstance::IdleInstance(int slot, IdleGroup* group) : mOverrides(UnsetOverrides()), mSlot(slot), mpGroup(group)
{
    // Must follow the overrides and the slot number, which the base priority is resolved from.
    mNextPriority = GetBasePriority();
}

IdleInstance::~IdleInstance()
{
    // The group removing it looks at itself again anyway.
    mpGroup = nullptr;
    StopAll();
}

float IdleInstance::GetInTime() const
{
    return ResolveTime(mOverrides.mTransitionInDefault.mTransitionTime, GetIdleSlotDefaults(mSlot),
                       &IdleSlotDefaults::mTransitionInDefault);
}

float IdleInstance::GetTransitionTime() const
{
    return ResolveTime(mOverrides.mTransitionDefault.mTransitionTime, GetIdleSlotDefaults(mSlot),
                       &IdleSlotDefaults::mTransitionDefault);
}

float IdleInstance::GetOutTime() const
{
    return ResolveTime(mOverrides.mTransitionOutDefault.mTransitionTime, GetIdleSlotDefaults(mSlot),
                       &IdleSlotDefaults::mTransitionOutDefault);
}

int32_t IdleInstance::GetInStyle() const
{
    return ResolveStyle(mOverrides.mTransitionInDefault.mTransitionStyle, GetIdleSlotDefaults(mSlot),
                        &IdleSlotDefaults::mTransitionInDefault);
}

int32_t IdleInstance::GetTransitionStyle() const
{
    return ResolveStyle(mOverrides.mTransitionDefault.mTransitionStyle, GetIdleSlotDefaults(mSlot),
                        &IdleSlotDefaults::mTransitionDefault);
}

int32_t IdleInstance::GetOutStyle() const
{
    return ResolveStyle(mOverrides.mTransitionOutDefault.mTransitionStyle, GetIdleSlotDefaults(mSlot),
                        &IdleSlotDefaults::mTransitionOutDefault);
}

int32_t IdleInstance::GetBasePriority() const
{
    if (mOverrides.mBasePriority != IdleSlotDefaults::kUnsetPriority)
        return mOverrides.mBasePriority;
    const IdleSlotDefaults* defaults = GetIdleSlotDefaults(mSlot);
    if (defaults && defaults->mBasePriority != IdleSlotDefaults::kUnsetPriority)
        return defaults->mBasePriority;
    return kDefaultPriority;
}

// A controller still fading out counts as activity, so the group is not swept away in the middle
// of a fade.
bool IdleInstance::IsActive() const
{
    return mpCurrent || !mBlendingIn.empty() || !mFadingOut.empty();
}

void IdleInstance::Unhook(PlaybackController& controller)
{
    // Repeats until no callback bound to this instance is left, as a controller can have collected
    // more than one.
    while (DeleteBoundCallback(controller.mFadeCallbacks, this)) {
    }
}

void IdleInstance::Finish(PlaybackController& controller)
{
    // Unhooked first: stopping or ending could otherwise call back into MakeCurrent or
    // OnFadeOutFinished.
    Unhook(controller);
    controller.Stop();
    controller.End();
}

Ptr<PlaybackController> IdleInstance::StartController(Chore& chore)
{
    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller)
        return {};
    // The number is used up even if the playback cannot be made. From a base of 100, successive
    // idles get 100, 101 and 102 until MakeCurrent resets the count.
    const int32_t priority = mNextPriority++;
    if (!chore.CreatePlayback(priority, nullptr, controller, false))
        return {};
    return controller;
}

void IdleInstance::SetIdle(const Handle<Chore>& idle, int style, float time)
{
    const GroupNote note(*this);
    Chore* chore = idle.GetObject();
    if (!chore) {
        FadeOut(style, time);
        return;
    }
    // Read before the new controller joins a list, since that would make the slot active and pick
    // the "Transition" values for a first idle.
    const bool active = IsActive();
    if (style == IdleTransitionSettings::eDefault)
        style = active ? GetTransitionStyle() : GetInStyle();
    // A zero time overrides the style, even an explicit ease. It is tested before -1 is resolved;
    // a resolved time is checked again below.
    if (IsZero(time))
        style = IdleTransitionSettings::eImmediate;
    if (IsUnsetTime(time))
        time = active ? GetTransitionTime() : GetInTime();
    // A fade of no length would never finish: the switch is immediate.
    if (time <= kEpsilon)
        style = IdleTransitionSettings::eImmediate;
    // Blends still under way lose their hooks, so an older idle that finishes its fade first
    // cannot replace the newer one. They stay in the list and play on until MakeCurrent ends them.
    for (size_t i = 0; i < mBlendingIn.size(); ++i)
        Unhook(*mBlendingIn[i]);

    if (style == IdleTransitionSettings::eDefault || style == IdleTransitionSettings::eImmediate) {
        Ptr<PlaybackController> controller = StartController(*chore);
        if (!controller)
            return;
        controller->Play();
        controller->mFlags |= PlaybackController::eLooping;
        // No fade will report back, so the hook's work is done directly: the older idles end now.
        MakeCurrent(controller.get());
        return;
    }
    if (style != IdleTransitionSettings::eLinear && style != IdleTransitionSettings::eEase)
        return;
    Ptr<PlaybackController> controller = StartController(*chore);
    if (!controller)
        return;
    mBlendingIn.push_back(controller);
    // Hooked before the fade starts, so that its end cannot be missed. The hook carries a
    // reference to this instance until Unhook removes it.
    controller->mFadeCallbacks.Add(new Hook(Ptr<IdleInstance>(this), &IdleInstance::MakeCurrent));
    controller->FadeIn(time, CurveOf(style));
    controller->mFlags |= PlaybackController::eLooping;
}

void IdleInstance::MakeCurrent(PlaybackController* controller)
{
    const GroupNote note(*this);
    if (!controller)
        return;
    // Held here: the lists below may hold the last other reference.
    Ptr<PlaybackController> made(controller);
    Unhook(*controller);
    // The controller may already be the current one; without the second test it would be stopped
    // and then kept as current.
    if (mpCurrent && mpCurrent.get() != controller) {
        Ptr<PlaybackController> old = mpCurrent;
        // Cleared before the old idle is ended, so anything that runs meanwhile does not see it as
        // current.
        mpCurrent.reset();
        Finish(*old);
    }
    // Ended from a local list, so a callback that touches mBlendingIn cannot disturb the walk.
    // Controllers already fading out are left to finish by themselves.
    Controllers blending;
    blending.swap(mBlendingIn);
    for (size_t i = 0; i < blending.size(); ++i)
        if (blending[i].get() != controller)
            Finish(*blending[i]);
    mpCurrent = made;
    const int32_t base = GetBasePriority();
    controller->SetPriority(base);
    // With a base of 100, an idle that blended in at 103 drops to 100 and the next one starts at
    // 101, so priorities do not climb without end.
    mNextPriority = base + 1;
}

void IdleInstance::FadeOut(int style, float time)
{
    const GroupNote note(*this);
    if (style == IdleTransitionSettings::eDefault)
        style = GetOutStyle();
    // The immediate style overrides any time passed in; otherwise -1 takes the "Out" time.
    if (style == IdleTransitionSettings::eImmediate)
        time = 0.0f;
    else if (IsUnsetTime(time))
        time = GetOutTime();
    // An idle on its way out must not become current when its fade-in would have ended.
    for (size_t i = 0; i < mBlendingIn.size(); ++i)
        Unhook(*mBlendingIn[i]);

    // Ends the current and blending idles at once. Those already fading out from an earlier call
    // keep their own fades.
    if (IsZero(time) || time < 0.0f) {
        Controllers ending;
        ending.swap(mBlendingIn);
        if (mpCurrent) {
            ending.push_back(mpCurrent);
            mpCurrent.reset();
        }
        for (size_t i = 0; i < ending.size(); ++i)
            Finish(*ending[i]);
        return;
    }
    if (style != IdleTransitionSettings::eLinear && style != IdleTransitionSettings::eEase)
        return;
    // The current idle joins the blending ones, so that one loop fades them all and the slot is
    // left without a current idle.
    if (mpCurrent) {
        mBlendingIn.push_back(mpCurrent);
        mpCurrent.reset();
    }
    Controllers fading;
    fading.swap(mBlendingIn);
    for (size_t i = 0; i < fading.size(); ++i) {
        PlaybackController& controller = *fading[i];
        controller.FadeOut(time, CurveOf(style));
        // One with nothing left to fade has stopped at once: no fade will
        // end, so it is not waited for.
        if (!(controller.mFlags & PlaybackController::eFadingOut))
            continue;
        controller.mFadeCallbacks.Add(new Hook(Ptr<IdleInstance>(this), &IdleInstance::OnFadeOutFinished));
        mFadingOut.push_back(fading[i]);
    }
}

// Only drops the controller from the list, with no Stop or End. When the last one goes the slot is
// inactive and the note reaches the group.
void IdleInstance::OnFadeOutFinished(PlaybackController* controller)
{
    const GroupNote note(*this);
    if (!controller)
        return;
    Unhook(*controller);
    for (size_t i = 0; i < mFadingOut.size(); ++i) {
        if (mFadingOut[i].get() == controller) {
            mFadingOut.erase(mFadingOut.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

void IdleInstance::StopAll()
{
    const GroupNote note(*this);
    // Everything is gathered here and the members emptied before the first controller ends:
    // callbacks then find an idle slot, and these references keep the controllers alive until they
    // are finished.
    Controllers ending;
    if (mpCurrent) {
        ending.push_back(mpCurrent);
        mpCurrent.reset();
    }
    for (size_t i = 0; i < mFadingOut.size(); ++i)
        ending.push_back(mFadingOut[i]);
    for (size_t i = 0; i < mBlendingIn.size(); ++i)
        ending.push_back(mBlendingIn[i]);
    mFadingOut.clear();
    mBlendingIn.clear();
    for (size_t i = 0; i < ending.size(); ++i)
        Finish(*ending[i]);
}
