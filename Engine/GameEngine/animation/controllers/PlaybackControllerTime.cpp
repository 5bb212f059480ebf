// Time: placing it, stepping a playing controller once a frame, and the
// wrap of a looping one.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animation/controllers/PlaybackController.h"
#include "core/console/ConsoleBase.h"
#include "scene/Scene.h"

namespace {

// Shorter lengths count as none: the controller ends at once.
constexpr float kMinLength = 0.0001f;
// Times of this magnitude are taken for garbage.
constexpr float kMaxTime = 1e30f;
// Up to this many wraps a step subtracts length by length; beyond, the wrap
// count is computed, so a huge step on a tiny length costs no more.
constexpr float kMaxSteppedWraps = 64.0f;

int32_t SaturatingAdd(int32_t loops, double wraps)
{
    const double sum = double(loops) + wraps;
    if (sum >= double(INT32_MAX))
        return INT32_MAX;
    if (sum <= double(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(sum);
}

} // namespace

void PlaybackController::SetTime(float t)
{
    if (t > mLength && !(mFlags & eLooping))
        t = mLength;
    // A negative time wraps from the end, looping or not.
    if (t > mLength || t < 0.0f) {
        t = std::fmod(t, mLength);
        if (t < 0.0f)
            t += mLength;
    }
    mTime = mLength > 0.0f ? std::clamp(t, 0.0f, mLength) : t;
    if (!std::isfinite(mTime) || std::fabs(mTime) >= kMaxTime) {
        ConsolePrintf(0, nullptr, "Bad time in PlaybackController\n");
        mTime = 0.0f;
    }
    if (!(mFlags & eParentTime))
        SetSampleTime(mTime);
}

void PlaybackController::SetSampleTime(float t)
{
    if (t == mSampleTime)
        return;
    mSampleTime = t;
    ForEachChild([t](PlaybackController* child) {
        if (child->mFlags & eParentTime)
            child->SetSampleTime(t);
    });
}

float PlaybackController::WrapLoopingTime(float t)
{
    const float length = mLength;
    if (!(length > 0.0f) || !std::isfinite(t))
        return t; // SetTime reports what cannot be wrapped
    double wraps = 0.0;
    float offset = 0.0f;
    if (mTimeScale > 0.0f && t > length) {
        if ((t - length) / length <= kMaxSteppedWraps) {
            while (t > length) {
                t -= length;
                wraps += 1.0;
                offset -= length;
            }
        } else {
            // The remainder in (0, length], as the subtraction would leave it.
            double rest = std::fmod(double(t), double(length));
            if (rest <= 0.0)
                rest = length;
            wraps = std::round((double(t) - rest) / length);
            offset = float(-wraps * length);
            t = float(rest);
        }
    } else if (mTimeScale <= 0.0f && t < 0.0f) {
        if (-t / length <= kMaxSteppedWraps) {
            while (t < 0.0f) {
                t += length;
                wraps += 1.0;
                offset += length;
            }
        } else {
            // The remainder in [0, length).
            double rest = std::fmod(double(t), double(length));
            if (rest < 0.0)
                rest += length;
            wraps = std::round((rest - double(t)) / length);
            offset = float(wraps * length);
            t = float(rest);
        }
    }
    mLoops = SaturatingAdd(mLoops, wraps);
    mFadeStart += offset;
    return t;
}

void PlaybackController::Update(float gameDelta, float realDelta)
{
    if (!(mFlags & ePlaying) || (mFlags & (ePaused | eDriven)))
        return;
    if (mLength < kMinLength) {
        ConsolePrintf(0, nullptr, "Playback Controller has zero length!\n");
        End();
        return;
    }
    Scene* scene = GetScene();
    const float sceneScale = scene ? scene->GetTimeScale() : 1.0f;
    const float step = (mFlags & eNoTimeSync) ? realDelta : gameDelta;
    float t = mSampleTime + step * mTimeScale * sceneScale;
    AdvanceFade(t, gameDelta);

    if (t >= 0.0f && t <= mLength) {
        SetTime(t);
    } else if (mFlags & eLooping) {
        SetTime(WrapLoopingTime(t));
    } else if (t > mLength) {
        // The end is acted upon by the next frame update.
        SetTime(mLength);
        mFlags |= eEndReached;
        if (mFlags & eEndPause)
            mFlags |= ePaused;
    } else if (t < 0.0f) {
        SetTime(0.0f);
        mFlags |= eEndReached;
    }
}
