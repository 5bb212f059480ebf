#pragma once

#include <algorithm>
#include <utility>

#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/mixing/MixerScratch.h"
#include "animation/mixing/RotationMixingRules.h"
#include "animation/mixing/ValueMixingRules.h"
#include "animvalues/ComputedValue.h"

// Folds a mixer's active contributions into `out`, the scale `scale` granted
// by the caller. Contributions of equal priority form a level; each level is
// combined by its records' own contributions, and the levels are layered from
// the lowest priority up, each by its contribution over the largest one.
//
// From the first entry down to the lowest priority that mixes additively
// (phase A) the walk also keeps the pass-through product P, the share of
// lower animation still showing, and gathers additive parts scaled by it;
// below that (phase B) it does neither. A level that covers its target ends
// the walk, in phase A only once P has also run out, so lower levels are not
// even sampled. Writes the contribution(s), the pass-through factor and the
// additive value, and the value only when some level gave one.
template <class T>
void MixValues(AnimationMixerBase& mixer, ComputedValue<T>& out, float scale)
{
    using Rules = ValueMixingRules<T>;
    using Record = ComputedValue<T>;

    mixer.RefreshIfDirty();
    const int count = mixer.mActiveValues.GetCount();
    AnimationMixerValueInfo* entry = mixer.mActiveValues.GetHead();
    if (count <= 0 || !entry) {
        Rules::WriteNoContribution(out);
        return;
    }
    MixerScratch<Record> level{size_t(count)};
    MixerScratch<Record> groups{size_t(count)};
    if (!level || !groups) {
        Rules::WriteNoContribution(out);
        return;
    }

    const Record& blank = Rules::Blank();
    const int32_t minAdditivePriority = mixer.mMinAdditivePriority;
    const bool skipPaused = (mixer.mFlags & AnimationMixerBase::eMixerSkipPaused) != 0;
    typename Rules::Sums sums;
    typename Rules::Maxima maxima;
    T additive = blank.mAdditiveValue;
    int retained = 0;
    int groupCount = 0;
    float passThrough = 1.0f; // P, over the closed levels
    float levelPass = 1.0f;   // L, the level being gathered
    int32_t priority = entry->mpController->mPriority;
    bool phaseA = priority >= minAdditivePriority;

    // Closes the gathered level; true when it ends the walk.
    auto closeLevel = [&]() {
        Record& group = groups.Reset(size_t(groupCount++), blank);
        Rules::CloseLevel(level.Records(), retained, sums, group, maxima);
        return Rules::Covers(group, maxima) && (!phaseA || passThrough < kMixCounts);
    };

    bool ended = false;
    for (; entry; entry = mixer.mActiveValues.Next(entry)) {
        PlaybackController* controller = entry->mpController.get();
        if (controller->mPriority != priority) {
            if (phaseA) {
                passThrough *= levelPass;
                levelPass = 1.0f;
            }
            if (retained > 0 && closeLevel()) {
                ended = true;
                break;
            }
            retained = 0;
            sums = {};
            priority = controller->mPriority;
            if (phaseA && priority < minAdditivePriority)
                phaseA = false;
        }
        const float weight = entry->mpWeights ? entry->mpWeights[0] : 1.0f;
        const float contribution = weight * controller->mActiveContribution * scale;
        if (skipPaused && controller->IsPaused())
            continue;
        Record& record = level.Reset(size_t(retained), blank);
        Rules::PrepareRecord(record, out);
        entry->mpValue->ComputeValue(&record, controller->mSampleTime, &contribution);
        if (Rules::Retain(record, phaseA, sums))
            ++retained;
        if (phaseA) {
            const float pass = 1.0f + contribution * (record.mPassThroughFactor * controller->mAdditiveMix - 1.0f);
            levelPass = std::min(levelPass, pass);
            if (passThrough > kMixCounts)
                Rules::Accumulate(additive, record.mAdditiveValue, passThrough);
        }
    }
    if (!ended && retained > 0 && Rules::CanCloseLast(sums))
        closeLevel();

    Rules::Layer(groups.Records(), groupCount, maxima, out.mValue);
    Rules::WriteContributions(out, maxima);
    out.mPassThroughFactor = levelPass * passThrough;
    out.mAdditiveValue = std::move(additive);
}
