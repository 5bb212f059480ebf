/*
 * Turns the local joint poses of a loaded skeleton into model-space rest transforms and bone
 * rotations. ComputeHomogeneousInfo first has the whole pose composed, then derives each entry's
 * values from its own transform and its parent's. Both steps take parents only from
 * GetValidParentIndex, which cuts loops and bad indices, so damaged parent data can neither hang
 * the walk nor index outside the arrays.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "typedesc/skeleton/Skeleton.h"

int32_t Skeleton::GetValidParentIndex(int32_t entry) const
{
    const int32_t count = mEntries.GetSize();
    if (entry < 0 || entry >= count)
        return -1;
    const int32_t parent = mEntries[entry].mParentIndex;
    if (parent < 0 || parent >= count || parent == entry)
        return -1;
    // A chain longer than the entry count has come round in a loop.
    int32_t above = parent;
    for (int32_t steps = 0; steps < count; ++steps) {
        above = mEntries[above].mParentIndex;
        if (above < 0 || above >= count)
            return parent;
        if (above == entry)
            return -1;
    }
    // The loop lies further up and does not contain this entry. With entry 0 under 1, 1 under 2
    // and 2 under 1, entry 0 keeps parent 1, while 1 and 2 each become roots.
    return parent;
}

namespace {

// The rest pose of every entry in model space, composed down the parent
// chains (valid parents only, so the walk ends).
std::vector<Transform> RestWorldTransforms(const Skeleton& skeleton)
{
    const int32_t count = skeleton.mEntries.GetSize();
    std::vector<Transform> world(static_cast<size_t>(count));
    std::vector<char> done(size_t(count), 0);
    std::vector<int32_t> chain;
    for (int32_t i = 0; i < count; ++i) {
        chain.clear();
        // Climbs to a root or to an ancestor already composed; the loop below then runs the chain
        // backwards. A parent is thus ready before its child even when it is stored later: with
        // entry 0 under 1, the chain is 0, 1 and entry 1 is composed first.
        for (int32_t e = i; e >= 0 && !done[size_t(e)]; e = skeleton.GetValidParentIndex(e))
            chain.push_back(e);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Skeleton::Entry& entry = skeleton.mEntries[*it];
            const Transform local(entry.mLocalQuat, entry.mLocalPos);
            const int32_t parent = skeleton.GetValidParentIndex(*it);
            world[size_t(*it)] = parent < 0 ? local : world[size_t(parent)] * local;
            done[size_t(*it)] = 1;
        }
    }
    return world;
}

} // namespace

void Skeleton::ComputeHomogeneousInfo()
{
    if (mbHomogeneousInfoComputed)
        return;
    const std::vector<Transform> world = RestWorldTransforms(*this);
    for (int32_t i = 0; i < mEntries.GetSize(); ++i) {
        Entry& entry = mEntries[i];
        // Replaces the rest transform that was loaded. The composition reads only mLocalQuat and
        // mLocalPos, so this write cannot disturb later entries.
        entry.mRestXform = world[size_t(i)];
        entry.mBoneLength = entry.mLocalPos.Length();
        entry.mHomogeneousLocalPos = entry.mLocalPos;
        const float length = entry.mHomogeneousLocalPos.Length();
        if (length >= 1e-20f)
            entry.mHomogeneousLocalPos *= entry.mBoneLength / length;

        const int32_t parent = GetValidParentIndex(i);
        Vector3 d = world[size_t(i)].mTrans;
        if (parent >= 0) {
            const Transform& above = world[size_t(parent)];
            // Brings the offset from the parent into the parent's own axes; a root keeps its
            // model-space translation as d.
            d = above.mRot.Conjugate().Rotate(d - above.mTrans);
        }
        d.Normalize();
        // A zero scale component leaves that axis out instead of dividing.
        const Vector3& scale = entry.mAnimTranslationScale;
        auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
        Vector3 v(divide(d.x, scale.x), divide(d.y, scale.y), divide(d.z, scale.z));
        v.Normalize();

        const float c = v.Dot(d);
        // At a cosine of 1 the directions agree and there is no axis to turn about, so the
        // rotation keeps its value. Otherwise it turns v onto d: d (0.6, 0.8, 0) with scale (1, 2,
        // 1) gives v (0.832, 0.555, 0), a cosine of 0.943 and an angle of about 0.339.
        if (c < 1.0f) {
            // Rounding can push the cosine just past -1.
            const float angle = std::acos(std::clamp(c, -1.0f, 1.0f));
            Vector3 axis = v.Cross(d);
            axis.Normalize();
            const float s = std::sin(0.5f * angle);
            Quaternion rot(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
            entry.mHomogeneousRot = rot.Normalize();
        }
    }
    mbHomogeneousInfoComputed = true;
}
