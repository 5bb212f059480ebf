// Contribution fades: starting them, cross-fades, and the step each frame.

#include <algorithm>

#include "animation/controllers/PlaybackController.h"

// Leaves eFadingIn and eFadingOut to the caller, who sets them first. It does not call Play
// either, so a stopped controller gets its starting contribution but AdvanceFade will not move it.
void PlaybackController::FadeTo(float duration, float from, float to, bool pauseWhenFaded, int32_t curve)
{
    if (from != to && duration > 0.0f) {
        // Sample time, because Update derives AdvanceFade's `t` from it. WrapLoopingTime shifts
        // this start along: with length 2, a time of 2.5 becomes 0.5 and a start of 1.5 becomes
        // -0.5, so 1.0 has still elapsed.
        mFadeStart = mSampleTime;
        mFadeDuration = duration;
        mFadeFrom = from;
        mFadeTo = to;
        mFadeCurve = curve;
        mContribution = from;
        ApplyContribution();
        mFlags |= eFading;
        if (pauseWhenFaded)
            mFlags |= ePauseWhenFaded;
        return;
    }
    // Nothing to fade: the target at once, without fade callbacks.
    mContribution = to;
    ApplyContribution();
    mFlags &= ~(eFadingIn | eFadingOut | eFading | ePauseWhenFaded);
    if (pauseWhenFaded)
        Pause();
}

void PlaybackController::FadeIn(float duration, int32_t curve)
{
    if (duration > 0.0f) {
        // Set before FadeTo, whose immediate path clears it again: with an effective contribution
        // of 0 there is nothing to raise, and no stale eFadingIn remains.
        mFlags = (mFlags & ~(eFadingOut | eFading | ePauseWhenFaded)) | eFadingIn;
        FadeTo(duration, 0.0f, mEffectiveContribution, false, curve);
    }
    Play();
}

void PlaybackController::FadeOut(float duration, int32_t curve)
{
    // Both tests together ensure that FadeTo really starts a fade, so AdvanceFade will later clear
    // eFadingOut and mark the end.
    if (mEffectiveContribution > 0.0f && duration > 0.0f) {
        mFlags = (mFlags & ~(eFadingIn | eFading | ePauseWhenFaded)) | eFadingOut;
        FadeTo(duration, mEffectiveContribution, 0.0f, false, curve);
        return;
    }
    Stop();
    Complete();
}

void PlaybackController::CrossFade(const Ptr<PlaybackController>& out, const Ptr<PlaybackController>& in,
                                   float duration, float target, int32_t curve)
{
    // A target of about -1 asks for the level `out` has now, or 1 without it. It must be read
    // before FadeOut, which may complete `out` at once.
    if (target >= -1.000001f && target <= -0.999999f)
        target = out ? out->mEffectiveContribution : 1.0f;
    if (out)
        out->FadeOut(duration, curve);
    if (in)
        in->FadeTo(duration, in->mEffectiveContribution, target, false, curve);
}

void PlaybackController::AdvanceFade(float t, float gameDelta)
{
    if (!(mFlags & eFading))
        return;
    const bool rising = mFadeFrom < mFadeTo;
    float contribution = 0.0f;
    if (mFadeCurve == eFadeEased) {
        // The Catmull-Rom segment through 0, 0, 1, 1, on the controller's own
        // time: it follows the time scale and stands still while paused.
        const float u = std::clamp((t - mFadeStart) / mFadeDuration, 0.0f, 1.0f);
        // Halfway in time gives halfway in value; at u = 0.25 it is 0.203, so a fade from 0 to 0.8
        // stands at about 0.16.
        const float eased = -u * u * u + 1.5f * u * u + 0.5f * u;
        contribution = mFadeFrom + eased * (mFadeTo - mFadeFrom);
    } else if (mFadeCurve == eFadeLinear) {
        // Steps from the current level by game time, without the controller's time scale: 0 to 1
        // over 2 seconds gains 0.25 in a 0.5 second frame.
        contribution = mEffectiveContribution + gameDelta * (mFadeTo - mFadeFrom) / mFadeDuration;
    }
    mContribution = std::clamp(contribution, 0.0f, 1.0f);
    ApplyContribution();

    if (rising) {
        if (!(mFadeTo <= mEffectiveContribution))
            return;
        // Cleared before the callbacks run, so eFading found set after them belongs to a new fade.
        mFlags &= ~(eFadingIn | eFadingOut | eFading);
        SetContribution(mFadeTo);
        if (mFlags & ePauseWhenFaded) {
            mFlags &= ~ePauseWhenFaded;
            Pause();
        }
    } else {
        if (!(mFadeTo >= mEffectiveContribution))
            return;
        SetContribution(mFadeTo);
        mFlags &= ~eFading;
        if (mFlags & eFadingOut) {
            // The next frame update ends and completes the controller.
            mFlags = (mFlags & ~eFadingOut) | eEndReached;
        } else if (mFlags & ePauseWhenFaded) {
            Pause();
        }
        mFlags &= ~ePauseWhenFaded;
    }
    CallCallbacks(mFadeCallbacks);
    // A callback may have started the next fade: it keeps its figures.
    if (mFlags & eFading)
        return;
    mFadeStart = 0.0f;
    mFadeDuration = 0.0f;
    mFadeFrom = 0.0f;
    mFadeTo = 0.0f;
}
