/*
 * Moves the end bones of chains to their goals with damped least squares, turning all joints of a
 * group of chains together in each step. Solve applies the limits, gathers chains that share
 * joints into groups and hands each group to SolveGroup, which repeats Step and takes back steps
 * that raise the miss. Step reads the world transforms and writes local rotations, so UpdateWorld
 * must run between two steps. The matrices, joint lists and mJointOfBone are scratch members
 * reused between groups, and mJointOfBone has to be all -1 whenever a group starts. Bone 0 is
 * never turned.
 */
#include "procedural/ik/DLSSolver.h"

#include <algorithm>
#include <cmath>

namespace {

// Float pi, as skeletons store their open ranges, a rounding step inside.
constexpr float kOpenRange = 3.1415925f;
constexpr float kTwoPi = 6.2831855f;
// The most a joint turns in one step: a quarter turn.
constexpr float kMaxTurn = 1.5707964f;
// Keeps the steps finite where the chains cannot move their ends (a
// stretched arm): the least squares are damped by this.
constexpr float kDamping = 0.05f;
// Tries of a step that makes the miss larger, each more damped.
constexpr int kRetries = 4;

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Only one turn is corrected. That suffices here: twice an atan2 lies within two pi, and a twist
// plus a clamped step within one and a half pi.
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
    const float inside = std::clamp(angle, low, high);
    if (inside == angle)
        return angle;
    clamped = true;
    return inside + (angle - inside) * softness;
}

// The angle of `delta` about the unit `axis` (its twist), in (-pi, pi].
float TwistAngle(const Quaternion& delta, const Vector3& axis)
{
    // The part of the vector along the axis is the sine of half the twist, and w its cosine. A
    // quarter turn gives 0.7071 for both, so 2 * 0.7854 = 1.5708. The negated quaternion, which is
    // the same rotation, gives about -4.712, which Wrap brings back to 1.571.
    const float along = delta.x * axis.x + delta.y * axis.y + delta.z * axis.z;
    return Wrap(2.0f * std::atan2(along, delta.w));
}

// Heading, attitude and bank composed in the order GetEuler takes apart.
Quaternion FromEulerYZX(float ax, float ay, float az)
{
    return Quaternion(Vector3(0.0f, 1.0f, 0.0f), ay) * Quaternion(Vector3(0.0f, 0.0f, 1.0f), az) *
           Quaternion(Vector3(1.0f, 0.0f, 0.0f), ax);
}

} // namespace

DLSSolver::Bone::Bone()
{
    std::fill_n(mMin, 3, -3.1415927f);
    std::fill_n(mMax, 3, 3.1415927f);
}

// An axis that is not finite or is shorter than about 1e-6 is ignored: the bone still becomes a
// hinge but keeps the axis it had.
void DLSSolver::Bone::SetHinge(const Vector3& axis)
{
    mKind = eJointHinge;
    if (IsFinite(axis) && axis.LengthSquared() > 1e-12f)
        mHingeAxis = axis.Normalized();
}

// The negated test makes a NaN limit count as a limit. Constrain skips its work for a bone that
// passes, unless it is a hinge.
bool DLSSolver::Bone::IsUnlimited() const
{
    for (int i = 0; i < 3; ++i)
        if (!(mMin[i] <= -kOpenRange && mMax[i] >= kOpenRange))
            return false;
    return true;
}

int DLSSolver::Bone::HingeRange() const
{
    const float ax = std::fabs(mHingeAxis.x), ay = std::fabs(mHingeAxis.y), az = std::fabs(mHingeAxis.z);
    if (ax >= ay && ax >= az)
        return 0;
    return ay >= az ? 1 : 2;
}

// Both lists go together, since chains hold indices into mBones.
void DLSSolver::Clear()
{
    mBones.clear();
    mChains.clear();
}

int DLSSolver::AddBone(int parent)
{
    Bone bone;
    bone.mParent = parent >= 0 && parent < int(mBones.size()) ? parent : -1;
    mBones.push_back(bone);
    return int(mBones.size()) - 1;
}

// Returns the chain's index, or -1 if `end` is no bone or `first` is neither `end` nor one of its
// ancestors. With first equal to end the path has one entry, and Solve passes over the chain for
// lack of a joint.
int DLSSolver::AddChain(int first, int end)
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

// One pass is enough because AddBone accepts only earlier bones as parents.
void DLSSolver::UpdateWorld()
{
    for (Bone& bone : mBones)
        bone.mWorld = bone.mParent >= 0 ? mBones[bone.mParent].mWorld * bone.mLocal : bone.mLocal;
}

Quaternion DLSSolver::Constrain(const Bone& bone, const Quaternion& rotation, float softness)
{
    if (bone.mKind != eJointHinge && bone.IsUnlimited())
        return rotation;
    const Quaternion delta = bone.mBind.mRot.Conjugate() * rotation;
    bool clamped = false;
    // A hinge is always rebuilt from its twist, even inside its range, because a swing off the
    // axis has to go as well.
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
    if (!clamped)
        return rotation;
    Quaternion out = bone.mBind.mRot * FromEulerYZX(angles[0], angles[1], angles[2]);
    return out.Normalize();
}

// Applies one joint's part of a step to its local rotation: one angle for a hinge, otherwise a
// rotation vector in world space whose length is the angle. World transforms are left as they
// were, so the order in which joints turn within a step does not matter.
void DLSSolver::Turn(const Joint& joint, const float* step, const DLSSolverSettings& settings)
{
    Bone& bone = mBones[joint.mBone];
    Quaternion rotation;
    if (joint.mColumns == 1) {
        const Quaternion delta = bone.mBind.mRot.Conjugate() * bone.mLocal.mRot;
        const int range = bone.HingeRange();
        bool clamped = false;
        // The step is cut to a quarter turn before the limits apply, so a step of 2.0 from a twist
        // of 0.3 asks for about 1.871.
        const float twist = Limit(TwistAngle(delta, bone.mHingeAxis) + std::clamp(step[0], -kMaxTurn, kMaxTurn),
                                  bone.mMin[range], bone.mMax[range], settings.mLimitSoftness, clamped);
        rotation = bone.mBind.mRot * Quaternion(bone.mHingeAxis, Wrap(twist));
    } else {
        Vector3 turn(step[0], step[1], step[2]);
        float angle = turn.Length();
        // Written this way so that a NaN length also leaves the joint alone, and the division
        // below never sees zero.
        if (!(angle > 1e-12f))
            return;
        const Vector3 axis = turn / angle;
        angle = std::min(angle, kMaxTurn);
        const Quaternion parent = bone.mParent >= 0 ? mBones[bone.mParent].mWorld.mRot : Quaternion();
        // Brings the world turn into the parent's space. The parent's rotation is the one the
        // Jacobian was built from, even if the parent has already turned in this step.
        rotation = parent.Conjugate() * Quaternion(axis, angle) * parent * bone.mLocal.mRot;
        rotation = Constrain(bone, rotation.Normalize(), settings.mLimitSoftness);
    }
    // A rotation that is not finite is dropped and the joint keeps its old one.
    if (IsFinite(rotation))
        bone.mLocal.mRot = rotation.Normalize();
}

float DLSSolver::Miss(const Chain& chain) const
{
    return (chain.mGoal - mBones[chain.mEnd].mWorld.mTrans).LengthSquared();
}

// Gives each joint of the group its place in the Jacobian: one column for a hinge, three for
// others. A ball, a hinge and a ball start at columns 0, 3 and 4, with 7 in total. A joint shared
// by two chains is listed once, so its single turn has to serve both goals.
void DLSSolver::CollectJoints(int first, int count)
{
    mJoints.clear();
    int columns = 0;
    for (int c = first; c < first + count; ++c) {
        const Chain& chain = *mMovable[size_t(c)];
        for (size_t k = 1; k < chain.mPath.size() && chain.mPath[k] != 0; ++k) {
            const int bone = chain.mPath[k];
            if (mJointOfBone[size_t(bone)] >= 0)
                continue;
            mJointOfBone[size_t(bone)] = int(mJoints.size());
            const int width = mBones[size_t(bone)].mKind == eJointHinge ? 1 : 3;
            mJoints.push_back(Joint{bone, columns, width});
            columns += width;
        }
    }
    mColumns = columns;
}

// Builds and solves one damped step for the chains from `first` on and turns the joints. Returns
// the largest turn the solution asked for, before the quarter-turn cut and the limits.
float DLSSolver::Step(int first, int count, float damping, const DLSSolverSettings& settings)
{
    const int columns = mColumns;
    const int rows = 3 * count;
    mJacobian.assign(size_t(rows * columns), 0.0f);
    mError.assign(size_t(rows), 0.0f);
    for (int c = 0; c < count; ++c) {
        const Chain& chain = *mMovable[size_t(first + c)];
        const Vector3 end = mBones[size_t(chain.mEnd)].mWorld.mTrans;
        Vector3 error = chain.mGoal - end;
        // A linear step holds only near the current pose, so far goals are approached in pieces:
        // with an mMaxStep of 0.5 an error of length 2 is scaled by 0.25.
        if (const float length = error.Length(); length > settings.mMaxStep)
            error = error * (settings.mMaxStep / length);
        float* e = &mError[size_t(3 * c)];
        e[0] = error.x;
        e[1] = error.y;
        e[2] = error.z;
        for (size_t k = 1; k < chain.mPath.size() && chain.mPath[k] != 0; ++k) {
            const Bone& bone = mBones[size_t(chain.mPath[k])];
            const Joint& joint = mJoints[size_t(mJointOfBone[size_t(chain.mPath[k])])];
            const Vector3 lever = end - bone.mWorld.mTrans;
            // The columns stay zero, so this chain asks nothing of a joint that its end sits on.
            // Joints of other chains also stay zero in these rows.
            if (lever.Length() < settings.mMinLength)
                continue;
            auto put = [&](int column, const Vector3& v) {
                mJacobian[size_t((3 * c + 0) * columns + column)] = v.x;
                mJacobian[size_t((3 * c + 1) * columns + column)] = v.y;
                mJacobian[size_t((3 * c + 2) * columns + column)] = v.z;
            };
            if (joint.mColumns == 1) {
                const Quaternion parent = bone.mParent >= 0 ? mBones[size_t(bone.mParent)].mWorld.mRot : Quaternion();
                // For a small turn the end moves by axis x lever per radian; a column holds that
                // movement.
                put(joint.mColumn, (parent * bone.mBind.mRot).Rotate(bone.mHingeAxis).Normalized().Cross(lever));
            } else {
                put(joint.mColumn + 0, Vector3(1.0f, 0.0f, 0.0f).Cross(lever));
                put(joint.mColumn + 1, Vector3(0.0f, 1.0f, 0.0f).Cross(lever));
                put(joint.mColumn + 2, Vector3(0.0f, 0.0f, 1.0f).Cross(lever));
            }
        }
    }

    // (J Jt + damping^2 I) y = e by Cholesky; the step is Jt y.
    mSystem.assign(size_t(rows * rows), 0.0f);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j <= i; ++j) {
            // For a single entry a, the step is a * e / (a * a + d * d). With d = 0.05, a = 1
            // gives 0.9975 e, while a = 0.05 gives 10 e instead of 20 e, and a = 0 gives no step.
            // Only the lower half is filled, as the matrix is symmetric.
            float sum = i == j ? damping * damping : 0.0f;
            const float* a = &mJacobian[size_t(i * columns)];
            const float* b = &mJacobian[size_t(j * columns)];
            for (int k = 0; k < columns; ++k)
                sum += a[k] * b[k];
            mSystem[size_t(i * rows + j)] = sum;
        }
    // The factor overwrites the matrix in place. Entry (i, j) needs the finished entries to its
    // left in rows i and j, hence this order of loops.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j <= i; ++j) {
            float sum = mSystem[size_t(i * rows + j)];
            for (int k = 0; k < j; ++k)
                sum -= mSystem[size_t(i * rows + k)] * mSystem[size_t(j * rows + k)];
            // The floor keeps rounding from giving the root of a negative number or a zero to
            // divide by.
            if (i == j)
                mSystem[size_t(i * rows + i)] = std::sqrt(std::max(sum, 1e-12f));
            else
                mSystem[size_t(i * rows + j)] = sum / mSystem[size_t(j * rows + j)];
        }
    }
    // Solves with the factor downwards, then below with its transpose upwards, so the row and
    // column indices swap. mError starts as the error and ends as y.
    for (int i = 0; i < rows; ++i) {
        float sum = mError[size_t(i)];
        for (int k = 0; k < i; ++k)
            sum -= mSystem[size_t(i * rows + k)] * mError[size_t(k)];
        mError[size_t(i)] = sum / mSystem[size_t(i * rows + i)];
    }
    for (int i = rows - 1; i >= 0; --i) {
        float sum = mError[size_t(i)];
        for (int k = i + 1; k < rows; ++k)
            sum -= mSystem[size_t(k * rows + i)] * mError[size_t(k)];
        mError[size_t(i)] = sum / mSystem[size_t(i * rows + i)];
    }
    mStep.assign(size_t(columns), 0.0f);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            mStep[size_t(k)] += mJacobian[size_t(i * columns + k)] * mError[size_t(i)];

    float largest = 0.0f;
    for (const Joint& joint : mJoints) {
        const float* step = &mStep[size_t(joint.mColumn)];
        float size = 0.0f;
        for (int k = 0; k < joint.mColumns; ++k)
            size += step[k] * step[k];
        largest = std::max(largest, std::sqrt(size));
        Turn(joint, step, settings);
    }
    return largest;
}

// Runs iterations for the movable chains from `first` on and returns how many were used; 0 if all
// were already met.
int DLSSolver::SolveGroup(int first, int count, const DLSSolverSettings& settings)
{
    const float tolerance = settings.mGoalTolerance * settings.mGoalTolerance;
    // Returns the summed squared miss, or -1 once each chain is within the tolerance. As -1 is
    // below any sum, the comparisons below take it for an improvement.
    auto total = [&] {
        float sum = 0.0f;
        bool met = true;
        for (int c = first; c < first + count; ++c) {
            const float miss = Miss(*mMovable[size_t(c)]);
            sum += miss;
            met = met && miss < tolerance;
        }
        return met ? -1.0f : sum;
    };
    float before = total();
    if (before < 0.0f)
        return 0;
    CollectJoints(first, count);
    mSaved.resize(mJoints.size());
    // Kept across steps and iterations: four times larger after a failed try, halved after a good
    // one, never below kDamping. Two failures take it from 0.05 to 0.8, and a success then to 0.4.
    float damping = kDamping;
    int used = 0;
    while (used < settings.mMaxIterations) {
        float turned = 0.0f;
        float after = before;
        for (int step = 0; step < std::max(settings.mStepsPerIteration, 1) && after >= 0.0f; ++step) {
            for (size_t j = 0; j < mJoints.size(); ++j)
                mSaved[j] = mBones[size_t(mJoints[j].mBone)].mLocal.mRot;
            const float start = after;
            // A step that makes things worse is taken back and tried again
            // more damped (shorter, closer to the gradient).
            for (int attempt = 0;; ++attempt) {
                turned = std::max(turned, Step(first, count, damping, settings));
                UpdateWorld();
                after = total();
                // Counting from 0, this allows the first try and kRetries more.
                if (after <= start || attempt == kRetries)
                    break;
                for (size_t j = 0; j < mJoints.size(); ++j)
                    mBones[size_t(mJoints[j].mBone)].mLocal.mRot = mSaved[j];
                UpdateWorld();
                damping *= 4.0f;
            }
            // Even the last try was worse, so the pose before the step returns. With `turned` at
            // zero, a positive mMinTurn ends the solve below unless a later step of this iteration
            // turns a joint.
            if (after > start) {
                for (size_t j = 0; j < mJoints.size(); ++j)
                    mBones[size_t(mJoints[j].mBone)].mLocal.mRot = mSaved[j];
                UpdateWorld();
                after = start;
                turned = 0.0f;
            } else {
                damping = std::max(damping * 0.5f, kDamping);
            }
        }
        ++used;
        if (after < 0.0f || before - after < settings.mMinImprovement * before || turned < settings.mMinTurn)
            break;
        before = after;
    }
    // Resets just the entries this group set, which leaves the map ready for the next group.
    for (const Joint& joint : mJoints)
        mJointOfBone[size_t(joint.mBone)] = -1;
    return used;
}

int DLSSolver::Solve(const DLSSolverSettings& settings)
{
    std::vector<Chain*>& movable = mMovable;
    movable.clear();
    for (Chain& chain : mChains) {
        bool any = false;
        for (size_t k = 1; k < chain.mPath.size() && chain.mPath[k] != 0; ++k) {
            Bone& bone = mBones[size_t(chain.mPath[k])];
            bone.mLocal.mRot = Constrain(bone, bone.mLocal.mRot, settings.mLimitSoftness);
            any = true;
        }
        if (any && IsFinite(chain.mGoal))
            movable.push_back(&chain);
    }
    UpdateWorld();
    if (movable.empty())
        return 0;

    // Groups: chains that share a joint, side by side in mMovable.
    mJointOfBone.assign(mBones.size(), -1);
    const int n = int(movable.size());
    mLabels.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        mLabels[size_t(i)] = i;
        const Chain& chain = *movable[size_t(i)];
        for (size_t k = 1; k < chain.mPath.size() && chain.mPath[k] != 0; ++k) {
            int32_t& owner = mJointOfBone[size_t(chain.mPath[k])];
            // With mGroupsApart the labels are never merged, so each chain is a group of its own.
            if (owner < 0 || settings.mGroupsApart) {
                if (owner < 0)
                    owner = i;
                continue;
            }
            const int from = mLabels[size_t(i)];
            const int to = mLabels[size_t(owner)];
            // Relabels the whole group, not chain i alone. If chain 2 shares joints with chains 0
            // and 1, the labels go from 0, 1, 2 to 0, 1, 0 and then to 1, 1, 1.
            for (int j = 0; j <= i; ++j)
                if (mLabels[size_t(j)] == from)
                    mLabels[size_t(j)] = to;
        }
    }
    // The map changes its meaning here: CollectJoints takes an entry of 0 or more for a joint
    // already listed.
    std::fill(mJointOfBone.begin(), mJointOfBone.end(), -1);
    // Stable insertion sort by label keeps the chains' order inside a group.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && mLabels[size_t(j - 1)] > mLabels[size_t(j)]; --j) {
            // Labels and chains move together: labels 0, 1, 0 for chains A, B, C become 0, 0, 1
            // for A, C, B.
            std::swap(mLabels[size_t(j - 1)], mLabels[size_t(j)]);
            std::swap(movable[size_t(j - 1)], movable[size_t(j)]);
        }
    int used = 0;
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && mLabels[size_t(end)] == mLabels[size_t(start)])
            ++end;
        // SolveGroup needs its chains side by side, which the sort provides. The result is the
        // largest count of iterations among the groups.
        used = std::max(used, SolveGroup(start, end - start, settings));
        start = end;
    }
    return used;
}
