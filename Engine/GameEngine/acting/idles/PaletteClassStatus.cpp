/*
 * Carries one mood or idle of an agent from request to end. Start begins playback over the
 * predecessor, Update advances the state as the controller's contribution reaches one or zero, and
 * Stop and Finish end it. Statuses are linked through mpPrevious, and a follower listens to its
 * predecessor's end callbacks so that it can drop the link and return to base priority. Update has
 * to be called repeatedly, because finished fades are noticed only there.
 */
#include "acting/idles/PaletteClassStatus.h"

#include <cmath>

#include "acting/guides/StyleGuide.h"
#include "acting/idles/MoodFadeCompatibility.h"
#include "acting/idles/MoodIdlePreferences.h"
#include "animation/playback/BoundCallbacks.h"
#include "propertyset/CountedMethod1.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "shell/GameEngine.h"

using Status = ActingPaletteClass::PaletteClassStatus;

namespace {

using EndCallback = Method1<Status, Ptr<Status>, Ptr<Status>>;
using CompletionCallback = Method1<Status, PlaybackController, Ptr<Status>>;

constexpr float kMinimumFade = 0.00001f;
constexpr float kQuickStop = 0.01f;
constexpr float kContributionEpsilon = 0.000001f;

// Deletes `follower`'s callback from a predecessor's end callbacks.
void DeleteEndCallback(Callbacks& callbacks, Status* follower)
{
    // Owner and method are both compared, as the list can hold callbacks of other kinds or owners.
    // The walk ends at the deletion, because the deleted entry can no longer lead to the next.
    for (FunctionBase* c = callbacks.GetHead(); c; c = Callbacks::Next(c)) {
        auto* bound = dynamic_cast<EndCallback*>(c);
        if (bound && bound->mOwner.get() == follower && bound->mpFunction == &Status::OnPreviousEnded) {
            callbacks.Delete(c);
            return;
        }
    }
}

const String& MoodName(const Status& status)
{
    static const String sNone;
    return status.mpPaletteClass ? status.mpPaletteClass->mName : sNone;
}

} // namespace

// Each status ranks one above the one it covers: over a predecessor at kBasePriority + 1 it gets
// kBasePriority + 2.
Status::PaletteClassStatus(const String& agentName, int32_t type, PaletteClassStatus* previous, int32_t ownerId)
    : mAgentName(agentName), mpPrevious(previous), mOwnerID(ownerId),
      mPriority(previous ? previous->mPriority + 1 : kBasePriority), mStatusType(type)
{
}

Status::~PaletteClassStatus()
{
    // Followers are told first, so they drop their pointers to this status before it goes.
    Ptr<Status> self(this);
    mEndCallbacks.Call(&self, nullptr);
    if (mpController) {
        // Removed before Complete, which would otherwise call back into an object being destroyed.
        DeleteBoundCallback(mpController->mCompletionCallbacks, this, &Status::OnControllerComplete);
        mpController->Stop();
        mpController->Complete();
    }
    Release();
    mEndCallbacks.Clear();
}

ActingPaletteGroup* Status::GetGroup() const
{
    // Also null once the status is released, since Release clears the class; callers treat null as
    // having no group.
    return IsMood() && mpPaletteClass ? mpPaletteClass->FindPaletteGroupByUID(mGroupID) : nullptr;
}

void Status::Update()
{
    if (mState == eRequested)
        Start();
    // The predecessor keeps playing until this one has fully faded in, so the pose never lacks a
    // source in between. The epsilon allows for float noise.
    if (mState == eFadingIn && mpController &&
        std::fabs(mpController->mEffectiveContribution - 1.0f) <= kContributionEpsilon) {
        if (mpPrevious)
            mpPrevious->Stop(kQuickStop);
        mState = eSteady;
    }
    if (mState == eFadingOut && mpController && std::fabs(mpController->mEffectiveContribution) <= kContributionEpsilon)
        Finish();
}

// Later steps override earlier ones: the preference for a first status, then the group times, then
// the compatibility table, and last an instant change, which gives 0 whatever came before.
float Status::FadeInTime() const
{
    const Status* previous = mpPrevious;
    float t = MoodIdlePreferences::kUnset;
    if (!previous)
        t = MoodIdlePreferences::Read(MoodIdlePreferences::kTransitionInOverride, MoodIdlePreferences::kUnset);
    if (MoodIdlePreferences::IsUnset(t))
        t = MoodIdlePreferences::TransitionTime(previous ? previous->GetGroup() : nullptr, GetGroup());
    if (previous && IsMood() && previous->IsMood())
        if (std::optional<float> fade =
                CompatibilityMoodFadeIn(GameEngine::GetGameName(), mAgentName, MoodName(*this), MoodName(*previous)))
            t = *fade;
    if (mpPaletteClass && mpPaletteClass->mInstantChange)
        t = 0.0f;
    return t;
}

void Status::WatchPrevious()
{
    if (!mpPrevious)
        return;
    // Any earlier registration is removed first, so a restart does not leave two callbacks.
    DeleteEndCallback(mpPrevious->mEndCallbacks, this);
    mpPrevious->mEndCallbacks.Add(new EndCallback(Ptr<Status>(this), &Status::OnPreviousEnded));
}

void Status::ForgetController()
{
    if (!mpController)
        return;
    // Without this, the old controller's completion would release a status that may already be
    // playing a new one.
    DeleteBoundCallback(mpController->mCompletionCallbacks, this, &Status::OnControllerComplete);
    mpController.reset();
}

void Status::Start()
{
    if (mState != eRequested)
        return;
    float t = FadeInTime();
    WatchPrevious();
    ActingPaletteGroup* group = GetGroup();
    // An instant change arrives as 0 and still goes through a fade, only a very short one.
    if (t < kMinimumFade)
        t = kMinimumFade;
    // A restart: the old controller fades on by itself.
    ForgetController();
    const int32_t curve =
        group && group->mIdleTransitionKind.mVal == ActingPaletteGroup::EnumIdleTransition::eTransitionEaseInOut
            ? PlaybackController::eFadeEased
            : PlaybackController::eFadeLinear;
    // An idle of the status's own comes before the group's; with neither, the empty mOwnIdle is
    // passed on.
    const AnimOrChore& idle = !mOwnIdle.GetName().empty() || !group ? mOwnIdle : group->mIdle;
    mpController = TransitionIn(idle, mPriority, mAgentName, mhStyleGuide, t, curve);

    PlaybackController* previous = mpPrevious ? mpPrevious->mpController.get() : nullptr;
    if (mpController) {
        mpController->mCompletionCallbacks.Add(
            new CompletionCallback(Ptr<Status>(this), &Status::OnControllerComplete));
        if (previous)
            mpController->SetTime(previous->GetTime());
        mState = eFadingIn;
    }
    SetAgentIdleKeys(group);
    // Loops of different lengths meet at the same phase. A predecessor of no
    // length has no phase: its time stands.
    if (mpController && previous && previous->GetLength() > 0.0f)
        mpController->SetTime(mpController->GetLength() * (previous->GetTime() / previous->GetLength()));
    // Still requested means that TransitionIn gave no controller. There is no fade to wait for, so
    // the predecessor is stopped now and the status counts as steady.
    if (mState == eRequested) {
        if (mpPrevious)
            mpPrevious->Stop(kQuickStop);
        mState = eSteady;
    }
}

void Status::SetAgentIdleKeys(const ActingPaletteGroup* group) const
{
    const Ptr<Agent> agent = Agent::FindAgent(Symbol(mAgentName));
    PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr;
    if (!props)
        return;
    // Written even without a group, so the previous mood's talking idle does not linger; the
    // mumble mouth changes only when the group's own one loads.
    props->SetKeyValue(Symbol("Talking Idle"), group ? group->mTalkingIdle : AnimOrChore(), true);
    if (group && group->mMumbleMouth.Load())
        props->SetKeyValue(Symbol("Mumble Mouth Animation"), group->mMumbleMouth, true);
}

void Status::Stop(float t)
{
    // A status that is already fading out, or has no controller, skips this and finishes at once.
    if (mpController && (mState == eFadingIn || mState == eSteady)) {
        if (MoodIdlePreferences::IsUnset(t)) {
            const ActingPaletteGroup* group = GetGroup();
            t = group ? MoodIdlePreferences::GroupTime(*group)
                      : MoodIdlePreferences::Read(MoodIdlePreferences::kTransitionTime,
                                                  MoodIdlePreferences::kDefaultTransitionTime);
        }
        // An unset time has been replaced by now. Above zero the status fades and Update finishes
        // it later; at zero it is cut off here.
        if (t > 0.0f) {
            mpController->FadeOut(t, PlaybackController::eFadeLinear);
            mState = eFadingOut;
            return;
        }
        // Removed first so that Complete does not release the status before Finish has told the
        // followers.
        DeleteBoundCallback(mpController->mCompletionCallbacks, this, &Status::OnControllerComplete);
        mpController->Stop();
        mpController->Complete();
    }
    Finish();
}

void Status::Finish()
{
    // Stopping the predecessor can finish it in turn, so the ending passes down the chain.
    if (mpPrevious)
        mpPrevious->Stop(kQuickStop);
    mState = eSteady;
    Ptr<Status> self(this);
    // Called before Release, while the status still has its class and controller.
    mEndCallbacks.Call(&self, nullptr);
    Release();
}

void Status::Release()
{
    if (mpPrevious) {
        DeleteEndCallback(mpPrevious->mEndCallbacks, this);
        mpPrevious = nullptr;
    }
    // The controller is let go, not stopped; a caller that wants it silent stops it beforehand.
    ForgetController();
    mState = eFinished;
    mpPaletteClass = nullptr;
}

// Playback ended by itself. The end callbacks are not called here; the destructor calls them when
// the status is deleted.
void Status::OnControllerComplete(PlaybackController*)
{
    Release();
}

void Status::OnPreviousEnded(Ptr<Status>* previous)
{
    // With nothing left beneath it, this status becomes the bottom of the chain, and its running
    // controller has to follow.
    mPriority = kBasePriority;
    if (mpController)
        mpController->SetPriority(kBasePriority);
    Status* ended = previous && previous->get() ? previous->get() : mpPrevious;
    // Finish and the destructor both call the list, so the callback is removed to keep it from
    // running twice.
    if (ended)
        DeleteEndCallback(ended->mEndCallbacks, this);
    mpPrevious = nullptr;
}
