/*
 * Adds keys to float curves and advances contribution fades by writing straight to the fields of
 * the curve or controller it is given. The two functions share no state. Keys may arrive in any
 * time order, since each call leaves the curve sorted and its reciprocal times rebuilt. A fade
 * moves on by one step per call until it reaches its target.
 */
#include "procedural/lipsync2/PhonemeChoreCurves.h"

#include <algorithm>

#include "animation/controllers/PlaybackController.h"
#include "meta/GetMetaClassDescription.h"

namespace phoneme_chore {

void AddSample(KeyframedValue<float>& curve, float time, float value, int tangentMode)
{
    DCArray<KeyframedValue<float>::Sample>& samples = curve.mSamples;
    // Doubles the capacity, growing by at least 4: 0, 4, 8, 16.
    if (samples.GetSize() == samples.GetCapacity())
        samples.SetCapacity(samples.GetCapacity() + std::max(samples.GetCapacity(), 4));
    KeyframedValue<float>::Sample* key = samples.AddDefault();
    if (!key)
        return;
    key->mTime = time;
    key->mValue = value;
    key->mbInterpolateToNextKey = true;
    key->mTangentMode = tangentMode == eTangentUnknown ? eTangentKnot : tangentMode;
    std::stable_sort(samples.begin(), samples.end(),
                     [](const KeyframedValue<float>::Sample& a, const KeyframedValue<float>::Sample& b) {
                         return a.mTime < b.mTime;
                     });
    // The sort changes which keys are neighbours, so the reciprocal times are rebuilt after it.
    curve.RecomputeRecipTimes();
}

void UpdateFade(PlaybackController& c, float time, float delta)
{
    if (!(c.mFlags & PlaybackController::eFading) || !(c.mFadeDuration > 0.0f))
        return;
    const bool rising = c.mFadeFrom < c.mFadeTo;
    float contribution = c.mContribution;
    if (c.mFadeCurve == PlaybackController::eFadeEased) {
        const float u = std::clamp((time - c.mFadeStart) / c.mFadeDuration, 0.0f, 1.0f);
        // Goes from 0 through 0.5 at u = 0.5 to 1, and depends on the clock alone, not on the last
        // contribution.
        contribution = c.mFadeFrom + (-u * u * u + 1.5f * u * u + 0.5f * u) * (c.mFadeTo - c.mFadeFrom);
    } else if (c.mFadeCurve == PlaybackController::eFadeLinear) {
        // Builds on the last contribution: from 1 to 0 over 0.5, a delta of 0.1 takes off 0.2.
        contribution = c.mContribution + delta * (c.mFadeTo - c.mFadeFrom) / c.mFadeDuration;
    }
    contribution = std::clamp(contribution, 0.0f, 1.0f);
    // The negated comparisons also end the fade when the contribution is NaN.
    const bool done = rising ? !(contribution < c.mFadeTo) : !(contribution > c.mFadeTo);
    if (!done) {
        c.SetContribution(contribution);
        return;
    }
    // Cleared before the callbacks run, so eFading found set after them means a new fade.
    c.mFlags &= ~(PlaybackController::eFadingIn | PlaybackController::eFadingOut | PlaybackController::eFading);
    c.SetContribution(c.mFadeTo);
    if (c.mFlags & PlaybackController::ePauseWhenFaded) {
        c.mFlags &= ~PlaybackController::ePauseWhenFaded;
        c.Pause();
    }
    c.mFadeCallbacks.Call(&c, GetMetaClassDescription<PlaybackController>());
    // A callback may have started the next fade: it keeps its figures.
    if (c.mFlags & PlaybackController::eFading)
        return;
    c.mFadeStart = 0.0f;
    c.mFadeDuration = 0.0f;
    c.mFadeFrom = 0.0f;
    c.mFadeTo = 0.0f;
}

} // namespace phoneme_chore
