/*
 * Bends chains of bones so that their end bones reach goal points, by cyclic coordinate descent:
 * one joint at a time swings the end towards the goal. Bones are added before the chains that run
 * over them, then Solve puts the joints inside their limits, recomputes the world transforms and
 * repeats steps until the goals are met, the gain is too small or the iterations run out. Each
 * step changes a joint's local rotation and at once refreshes the world transforms along the
 * chain, because the next joint aims from them. Bone 0 is never turned.
 */
#include "procedural/ik/CCDSolver.h"

#include <algorithm>
#include <cmath>

namespace {

// Float pi, as skeletons store their open ranges, a rounding step inside.
constexpr float kOpenRange = 3.1415925f;
constexpr float kTwoPi = 6.2831855f;

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

float Wrap(float angle)
{
    if (angle > 3.1415927f)
        angle -= kTwoPi;
    else if (angle < -3.1415927f)
        angle += kTwoPi;
    return angle;
}

// The limit applied to one angle; softness keeps that share of the excess.
float Limit(float angle, float low, float high, float softness, bool& clamped)
{
    // With a range up to 1.2 and a softness of 0.25, an angle of 1.4 gives 1.2 + 0.2 * 0.25 =
    // 1.25; a softness of 0 gives 1.2. The flag is set but never reset, so several calls can share
    // it.
    const float inside = std::clamp(angle, low, high);
    if (inside == angle)
        return angle;
    clamped = true;
    return inside + (angle - inside) * softness;
}

// The angle of `delta` about the unit `axis` (its twist), in (-pi, pi].
float TwistAngle(const Quaternion& delta, const Vector3& axis)
{
    const float along = delta.x * axis.x + delta.y * axis.y + delta.z * axis.z;
    return Wrap(2.0f * std::atan2(along, delta.w));
}

// Heading, attitude and bank composed in the order GetEuler takes apart.
Quaternion FromEulerYZX(float ax, float ay, float az)
{
    return Quaternion(Vector3(0.0f, 1.0f, 0.0f), ay) * Quaternion(Vector3(0.0f, 0.0f, 1.0f), az) *
           Quaternion(Vector3(1.0f, 0.0f, 0.0f), ax);
}

Vector3 AnyPerpendicular(const Vector3& v)
{
    // The x axis serves unless v lies mostly along it, where the cross product would be close to
    // zero; then y is used.
    const Vector3 other = std::fabs(v.x) < 0.9f * v.Length() ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
    return v.Cross(other).Normalized();
}

} // namespace

CCDSolver::Bone::Bone()
{
    std::fill_n(mMin, 3, -3.1415927f);
    std::fill_n(mMax, 3, 3.1415927f);
}

void CCDSolver::Bone::SetHinge(const Vector3& axis)
{
    mKind = eJointHinge;
    if (IsFinite(axis) && axis.LengthSquared() > 1e-12f)
        mHingeAxis = axis.Normalized();
}

// True if all three ranges are open. The defaults of a new bone pass, as they reach a rounding
// step beyond kOpenRange; one narrower range is enough to fail.
bool CCDSolver::Bone::IsUnlimited() const
{
    for (int i = 0; i < 3; ++i)
        if (!(mMin[i] <= -kOpenRange && mMax[i] >= kOpenRange))
            return false;
    return true;
}

// A hinge has one angle but three stored ranges, so the range of the axis' largest component
// applies: (0.6, 0, 0.8) picks range 2. Ties go to x, then y.
int CCDSolver::Bone::HingeRange() const
{
    const float ax = std::fabs(mHingeAxis.x), ay = std::fabs(mHingeAxis.y), az = std::fabs(mHingeAxis.z);
    if (ax >= ay && ax >= az)
        return 0;
    return ay >= az ? 1 : 2;
}

void CCDSolver::Clear()
{
    mBones.clear();
    mChains.clear();
}

// A parent must be added before its children: an index not yet in use makes the bone a root (-1).
// UpdateWorld relies on this order to finish in one forward pass.
int CCDSolver::AddBone(int parent)
{
    Bone bone;
    bone.mParent = parent >= 0 && parent < int(mBones.size()) ? parent : -1;
    mBones.push_back(bone);
    return int(mBones.size()) - 1;
}

// Walks up from the end bone to `first`, so mPath[0] is the end bone and the last entry is
// `first`. If the walk passes a root without meeting `first`, nothing is added and -1 comes back.
int CCDSolver::AddChain(int first, int end)
{
    if (end < 0 || end >= int(mBones.size()) || first < 0)
        return -1;
    Chain chain;
    chain.mFirst = first;
    chain.mEnd = end;
    for (int bone = end;; bone = mBones[bone].mParent) {
        if (bone < 0)
            return -1;
        chain.mPath.push_back(bone);
        if (bone == first)
            break;
    }
    mChains.push_back(std::move(chain));
    return int(mChains.size()) - 1;
}

void CCDSolver::UpdateWorld()
{
    for (Bone& bone : mBones)
        bone.mWorld = bone.mParent >= 0 ? mBones[bone.mParent].mWorld * bone.mLocal : bone.mLocal;
}

// The path runs from the end upwards, so counting down visits parents before children. Bones off
// the path that hang from a turned joint stay stale until UpdateWorld.
void CCDSolver::UpdatePath(const Chain& chain, int from)
{
    for (int i = from; i >= 0; --i) {
        Bone& bone = mBones[chain.mPath[i]];
        bone.mWorld = bone.mParent >= 0 ? mBones[bone.mParent].mWorld * bone.mLocal : bone.mLocal;
    }
}

Quaternion CCDSolver::Constrain(const Bone& bone, const Quaternion& rotation, float softness)
{
    if (bone.mKind != eJointHinge && bone.IsUnlimited())
        return rotation;
    // Limits are measured from the bind rotation, not from the parent's axes: rotation = bind *
    // delta.
    const Quaternion delta = bone.mBind.mRot.Conjugate() * rotation;
    bool clamped = false;
    if (bone.mKind == eJointHinge) {
        const int range = bone.HingeRange();
        const float angle =
            Limit(TwistAngle(delta, bone.mHingeAxis), bone.mMin[range], bone.mMax[range], softness, clamped);
        // Also a swing off the axis is taken out.
        Quaternion out = bone.mBind.mRot * Quaternion(bone.mHingeAxis, angle);
        return out.Normalize();
    }
    float angles[3];
    delta.GetEuler(angles[0], angles[1], angles[2]);
    for (int i = 0; i < 3; ++i)
        angles[i] = Limit(angles[i], bone.mMin[i], bone.mMax[i], softness, clamped);
    // An allowed rotation goes back untouched, so it gathers no rounding from the trip through
    // Euler angles.
    if (!clamped)
        return rotation;
    Quaternion out = bone.mBind.mRot * FromEulerYZX(angles[0], angles[1], angles[2]);
    return out.Normalize();
}

void CCDSolver::Turn(int index, const Vector3& endPos, const Vector3& goal, const CCDSolverSettings& settings)
{
    Bone& bone = mBones[index];
    const Vector3 pivot = bone.mWorld.mTrans;
    Vector3 toEnd = endPos - pivot;
    Vector3 toGoal = goal - pivot;
    if (toEnd.Length() < settings.mMinLength || toGoal.Length() < settings.mMinLength)
        return;
    const Quaternion parent = bone.mParent >= 0 ? mBones[bone.mParent].mWorld.mRot : Quaternion();
    Quaternion rotation;
    if (bone.mKind == eJointHinge) {
        // Taken from the bind rotation, since a twist about the hinge does not move its axis. Only
        // the parts of both vectors across this axis count, as the hinge cannot change the rest.
        const Vector3 axis = (parent * bone.mBind.mRot).Rotate(bone.mHingeAxis).Normalized();
        toEnd -= axis * axis.Dot(toEnd);
        toGoal -= axis * axis.Dot(toGoal);
        if (toEnd.Length() < settings.mMinLength || toGoal.Length() < settings.mMinLength)
            return;
        float angle = std::atan2(axis.Dot(toEnd.Cross(toGoal)), toEnd.Dot(toGoal));
        angle = std::clamp(angle, -settings.mMaxTurn, settings.mMaxTurn);
        if (std::fabs(angle) < settings.mMinTurn)
            return;
        const Quaternion delta = bone.mBind.mRot.Conjugate() * bone.mLocal.mRot;
        const int range = bone.HingeRange();
        bool clamped = false;
        // The limit comes before the wrap: 3.0 + 0.5 stops at an upper limit of pi, while wrapping
        // first would give about -2.78 and jump to the other end of an open range.
        const float twist = Limit(TwistAngle(delta, bone.mHingeAxis) + angle, bone.mMin[range], bone.mMax[range],
                                  settings.mLimitSoftness, clamped);
        rotation = bone.mBind.mRot * Quaternion(bone.mHingeAxis, Wrap(twist));
    } else {
        const Vector3 cross = toEnd.Cross(toGoal);
        const float sine = cross.Length();
        float angle = std::atan2(sine, toEnd.Dot(toGoal));
        if (angle < settings.mMinTurn)
            return;
        // Straight away from the goal: any axis across the bone will do.
        const Vector3 axis = sine > 1e-6f * toEnd.Length() * toGoal.Length() ? cross / sine : AnyPerpendicular(toEnd);
        angle = std::min(angle, settings.mMaxTurn);
        // The turn is in world space, so it is brought into the parent's space: parent * new local
        // must equal turn * parent * old local.
        rotation = parent.Conjugate() * Quaternion(axis, angle) * parent * bone.mLocal.mRot;
        rotation = Constrain(bone, rotation.Normalize(), settings.mLimitSoftness);
    }
    if (IsFinite(rotation))
        bone.mLocal.mRot = rotation.Normalize();
}

bool CCDSolver::Step(Chain& chain, const CCDSolverSettings& settings)
{
    if (!IsFinite(chain.mGoal))
        return false;
    const int count = int(chain.mPath.size());
    // Starts at 1 because turning the end bone would not move its own origin. Joints nearest the
    // end turn first.
    for (int k = 1; k < count; ++k) {
        const int joint = chain.mPath[k];
        if (joint == 0)
            break;
        Turn(joint, mBones[chain.mEnd].mWorld.mTrans, chain.mGoal, settings);
        // The next joint up needs the end position this turn produced.
        UpdatePath(chain, k);
    }
    return true;
}

float CCDSolver::Miss(const Chain& chain) const
{
    if (!IsFinite(chain.mGoal))
        return 0.0f;
    return (chain.mGoal - mBones[chain.mEnd].mWorld.mTrans).LengthSquared();
}

int CCDSolver::Solve(const CCDSolverSettings& settings)
{
    const float tolerance = settings.mGoalTolerance * settings.mGoalTolerance;
    // Chains that can move their end bone, and their joints inside limits.
    std::vector<Chain*>& movable = mMovable;
    movable.clear();
    for (Chain& chain : mChains) {
        bool any = false;
        for (size_t k = 1; k < chain.mPath.size() && chain.mPath[k] != 0; ++k) {
            Bone& bone = mBones[chain.mPath[k]];
            bone.mLocal.mRot = Constrain(bone, bone.mLocal.mRot, settings.mLimitSoftness);
            any = true;
        }
        // A chain with no joint to turn or a goal that is not finite is left out, so it cannot
        // spoil the summed miss.
        if (any && IsFinite(chain.mGoal))
            movable.push_back(&chain);
    }
    UpdateWorld();
    if (movable.empty())
        return 0;

    auto run = [&](Chain* const* chains, size_t count) {
        auto total = [&] {
            float sum = 0.0f;
            bool met = true;
            for (size_t i = 0; i < count; ++i) {
                const float miss = Miss(*chains[i]);
                sum += miss;
                met = met && miss < tolerance;
            }
            // A sum of squares is never negative, so -1 can stand for "all chains met".
            return met ? -1.0f : sum;
        };
        float before = total();
        int used = 0;
        while (before >= 0.0f && used < settings.mMaxIterations) {
            for (int pass = 0; pass < std::max(settings.mChainPasses, 1); ++pass)
                for (size_t i = 0; i < count; ++i) {
                    // A step refreshes its own chain alone; another chain may branch off a joint
                    // it turned.
                    if (count > 1)
                        UpdateWorld();
                    Step(*chains[i], settings);
                }
            UpdateWorld();
            ++used;
            const float after = total();
            // The gain is relative: from 0.04 with a share of 0.00001 it must be at least
            // 0.0000004. A miss that grew ends the loop too.
            if (after < 0.0f || before - after < settings.mMinImprovement * before)
                break;
            before = after;
        }
        return used;
    };
    if (!settings.mChainsApart)
        return run(movable.data(), movable.size());
    int used = 0;
    // Each chain runs until it stops before the next begins; the result is the largest count, not
    // the sum.
    for (Chain* chain : movable)
        used = std::max(used, run(&chain, 1));
    return used;
}
