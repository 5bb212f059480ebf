/*
 * Turns one node of an agent toward a target within limits given by angle ranges. Bind connects
 * the setters to the chore's property keys, runs them, inserts a private node above the host bone
 * and binds the value. Compute then finds the driven node and the target point, gets the local
 * direction from look_at_target, limits it in ChooseAngles and builds the quaternion in Rotation.
 * Names are held both as strings and as symbols, so they should be changed through the setters,
 * which update both. When the host, the target or a needed node is missing, Compute returns a
 * default transform.
 */
#include "procedural/lookat/Procedural_LookAt.h"

#include <algorithm>
#include <cmath>

#include "animation/chores/ChoreResource.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "procedural/lookat/AnimationHeader.h"
#include "procedural/lookat/LookAtTarget.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

const Symbol kUsePrivateNode("Use Private Node");
const Symbol kTargetAgent("Target Agent");
const Symbol kTargetAgentNode("Target Agent Node");
const Symbol kTargetAgentNodeOffset("Target Agent Node Offset");
const Symbol kHostAgentNode("Host Agent Node");
const Symbol kConstraints("Constraints");

constexpr float kDegreesPerRadian = 57.29578f;
// Starting distance for the search, larger than any distance between real angles and limits in
// degrees.
constexpr float kUnlimited = 99999.0f;

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// One axis of the constraint choice: the angle inside [low, high] ends the
// search; otherwise the nearest range so far clamps it, ties keeping the
// earlier range.
bool ChooseOnAxis(float angle, float low, float high, float& best, float& chosen)
{
    // For an angle of 50, the range -30 to 30 gives 30 at distance 20; a later range 40 to 45 is
    // nearer and replaces it with 45 at distance 5. A NaN angle fails each comparison and leaves
    // best and chosen as they were.
    if (low <= angle && angle <= high) {
        chosen = angle;
        best = 0.0f;
        return true;
    }
    const float distance = angle < low ? low - angle : angle - high;
    if (distance < best) {
        chosen = std::clamp(angle, low, high);
        best = distance;
        return true;
    }
    return false;
}

} // namespace

Procedural_LookAt::Procedural_LookAt()
{
    mLength = 1.0f;
    AdoptValue();
}

Procedural_LookAt::Procedural_LookAt(const Procedural_LookAt& other)
    : Animation(), KeyCallbackTarget(), mHostNode(other.mHostNode), mTargetAgent(other.mTargetAgent),
      mTargetNode(other.mTargetNode), mbUsePrivateNode(other.mbUsePrivateNode), mTargetOffset(other.mTargetOffset),
      mBaseRotation(other.mBaseRotation), mForcedConstraint(other.mForcedConstraint), mConstraints(other.mConstraints),
      mHostName(other.mHostName), mPrivateName(other.mPrivateName), mTargetName(other.mTargetName),
      mTargetNodeName(other.mTargetNodeName)
{
    CopyAnimationHeader(*this, other);
    // mValues is still empty here, so this makes a new value instead of sharing the other's.
    AdoptValue();
    if (const Procedural_LookAt_Value* source = other.mpValue) {
        // What SetHostNode configured; the binding states playback keeps in
        // the flags stay the other's.
        mpValue->mName = source->mName;
        mpValue->mBoneName = source->mBoneName;
        mpValue->SetValueKind(source->GetValueKind());
        mpValue->mFlags = (mpValue->mFlags & ~AnimationValueInterfaceBase::eValue_NotCollected) |
                          (source->mFlags & AnimationValueInterfaceBase::eValue_NotCollected);
    }
}

Procedural_LookAt::~Procedural_LookAt()
{
    // The registered callbacks point at this object, so they must go before it does.
    if (PropertySet* props = mpProps.get())
        props->RemoveAllCallbacks(this);
}

// Takes the first look-at value in the list. Bind calls this again, so that mpValue and the back
// pointer match what the list holds at that time.
void Procedural_LookAt::AdoptValue()
{
    mpValue = nullptr;
    for (Ptr<AnimationValueInterfaceBase>& held : mValues)
        if (auto* value = dynamic_cast<Procedural_LookAt_Value*>(held.get())) {
            mpValue = value;
            break;
        }
    if (!mpValue) {
        mpValue = new Procedural_LookAt_Value;
        mValues.Add(Ptr<AnimationValueInterfaceBase>(mpValue));
    }
    mpValue->mpLookAt = this;
}

void Procedural_LookAt::SetConstraints(DCArray<Constraint> constraints)
{
    // Puts each pair in order, because ChooseOnAxis passes them to std::clamp, which needs low not
    // above high.
    for (Constraint& c : constraints) {
        if (c.mMaxLeftRight < c.mMinLeftRight)
            std::swap(c.mMaxLeftRight, c.mMinLeftRight);
        if (c.mMaxUp < c.mMinUp)
            std::swap(c.mMaxUp, c.mMinUp);
    }
    mConstraints = constraints;
}

void Procedural_LookAt::SetTargetAgent(String name)
{
    mTargetAgent = name;
    mTargetName = Symbol(name);
}

// Reads mbUsePrivateNode to configure the value, so it has to run after that flag changes;
// SetUsePrivateNode alone does not reconfigure anything. A host node "Head" gives the private name
// "Head:procedural look".
void Procedural_LookAt::SetHostNode(String name)
{
    mHostNode = name;
    mHostName = Symbol(mHostNode);
    mPrivateName = Symbol(mHostNode + kPrivateNodeSuffix);
    Procedural_LookAt_Value* value = mpValue;
    if (!value)
        return;
    if (!mbUsePrivateNode) {
        value->mName = Symbol("SkeletonPose");
        value->mBoneName = mHostName;
        value->SetValueKind(kKindSkeletonPose);
        value->mFlags |= AnimationValueInterfaceBase::eValue_NotCollected;
        // Drops the skeleton and index found for an earlier bone name.
        value->mpSkeleton = nullptr;
        value->mBoneIndex = -1;
    } else {
        value->mName = mPrivateName;
        value->mBoneName = Symbol();
        value->SetValueKind(kKindNodeTransform);
        value->mFlags &= ~AnimationValueInterfaceBase::eValue_NotCollected;
    }
}

void Procedural_LookAt::AddKeyCallbacks(PropertySet& props)
{
    props.AddKeyCallback(kUsePrivateNode, this, &Procedural_LookAt::SetUsePrivateNode);
    props.AddKeyCallback(kTargetAgent, this, &Procedural_LookAt::SetTargetAgent);
    props.AddKeyCallback(kTargetAgentNode, this, &Procedural_LookAt::SetTargetNode);
    props.AddKeyCallback(kTargetAgentNodeOffset, this, &Procedural_LookAt::SetTargetOffset);
    props.AddKeyCallback(kHostAgentNode, this, &Procedural_LookAt::SetHostNode);
    props.AddKeyCallback(kConstraints, this, &Procedural_LookAt::SetConstraints);
}

void Procedural_LookAt::Bind(ChoreAgentInst& inst)
{
    AdoptValue();
    PropertySet* props = inst.mpCurrentResource ? &inst.mpCurrentResource->mResourceProperties : nullptr;
    // Callbacks are registered only when the property set changes, so playing again from the same
    // set does not register them twice.
    if (props != mpProps.get()) {
        if (PropertySet* old = mpProps.get())
            old->RemoveAllCallbacks(this);
        mpProps = props;
        if (props)
            AddKeyCallbacks(*props);
    }
    mpHostAgent = inst.mpAgent.get();
    // Brings the settings up to date before the steps below, which need the host name and the
    // value's name and kind.
    if (props)
        props->CallAllCallbacks(this);
    InsertPrivateNode();
    inst.BindValues(inst.mpCurrentController.get(), mpValue);
}

Agent* Procedural_LookAt::GetHostAgent() const
{
    return mpHostAgent.get();
}

// Places the private node between the host bone and its parent, so the look-at can turn the bone
// without replacing the bone's own animated rotation. Repeated calls leave a private node that
// already has a parent where it is.
void Procedural_LookAt::InsertPrivateNode()
{
    Agent* host = mpHostAgent.get();
    if (!host || mHostNode.empty())
        return;
    SkeletonInstance* skeleton = SkeletonInstance::Find(*host);
    Skeleton* data = skeleton ? skeleton->mhSkeleton.GetObject() : nullptr;
    const int32_t entry = data ? data->FindEntry(mHostName) : -1;
    // Checked before the extra node is requested, so an unknown host bone does not leave an unused
    // node behind.
    if (entry < 0 || entry >= skeleton->mNodes.GetSize())
        return;
    Node* bone = skeleton->mNodes[entry].mpNode.get();
    SklExtraNode* extra = skeleton->FindOrAddExtraNode(mPrivateName, true);
    if (!bone || !extra || !extra->mpNode)
        return;
    // Turned from the identity, not from its current rotation.
    extra->mNodeFlags &= ~SklNodeData::eNodeBlendFromCurrent;
    Node* privateNode = extra->mpNode.get();
    if (!privateNode->GetParent()) {
        // Read before the bone is moved, since afterwards its parent is the private node.
        Node* parent = bone->GetParent();
        bone->AttachToParent(privateNode, false);
        if (parent)
            privateNode->AttachToParent(parent, false);
        extra->mResourceGroupMembership = data->mEntries[entry].mResourceGroupMembership;
        skeleton->SortExtraNodes();
    }
    // The private node has no rotation of its own to keep, so directions are measured from the
    // identity.
    mBaseRotation = Quaternion();
}

SklNodeData* Procedural_LookAt::GetDrivenNode()
{
    Agent* host = mpHostAgent.get();
    SkeletonInstance* skeleton = host ? SkeletonInstance::Find(*host) : nullptr;
    if (!skeleton)
        return nullptr;
    if (!mbUsePrivateNode)
        return skeleton->FindNodeData(mHostName);
    SklExtraNode* extra = skeleton->FindOrAddExtraNode(mPrivateName, true);
    // No child means the host bone does not hang under the private node yet, so the insertion is
    // tried again.
    if (extra && extra->mpNode && !extra->mpNode->GetFirstChild())
        InsertPrivateNode();
    return extra;
}

// Each axis searches the ranges on its own, so yaw and pitch can come from different constraints.
// Without a usable range an axis stays at 0. A forced index outside the list skips the loop and
// leaves both angles at 0.
void Procedural_LookAt::ChooseAngles(const Vector3& l, const DCArray<Constraint>& constraints, int forced, float& yaw,
                                     float& pitch)
{
    const float d = l.z / std::sqrt(l.x * l.x + l.z * l.z);
    // The minimum keeps a cosine rounded just above 1 within the domain of acos. The direction (1,
    // 0, 1) gives 45 degrees, which a range of -30 to 30 cuts to 30.
    const float rawYaw = Sign(l.x) * std::acos(std::min(1.0f, d)) * kDegreesPerRadian;
    const float rawPitch = std::asin(l.y / l.Length()) * kDegreesPerRadian;

    float bestLR = kUnlimited;
    float bestUD = kUnlimited;
    yaw = 0.0f;
    pitch = 0.0f;
    // Starting from the forced index lets that constraint's offsets apply even if neither of its
    // ranges is used.
    int chosen = forced;
    const int first = forced == -1 ? 0 : forced;
    const int end = forced == -1 ? constraints.GetSize() : forced + 1;
    for (int i = std::max(first, 0); i < end && i < constraints.GetSize(); ++i) {
        const Constraint& c = constraints[i];
        // A best distance of 0 means the angle already lies inside a range. Equal limits switch
        // the axis off for this constraint. With the target straight above or below, d is NaN but
        // std::min turns it into 1 and the raw yaw into 0, so d itself is tested.
        if (bestLR > 0.0f && c.mMaxLeftRight != c.mMinLeftRight && !std::isnan(d))
            if (ChooseOnAxis(rawYaw, c.mMinLeftRight, c.mMaxLeftRight, bestLR, yaw))
                chosen = i;
        if (bestUD > 0.0f && c.mMaxUp != c.mMinUp)
            if (ChooseOnAxis(rawPitch, c.mMinUp, c.mMaxUp, bestUD, pitch))
                chosen = i;
    }
    // The last constraint to set either axis supplies the offsets for both. They are added after
    // the limits, so the result may lie outside the range.
    if (chosen >= 0 && chosen < constraints.GetSize()) {
        yaw += constraints[chosen].mLeftRightFixedOffsset;
        pitch += constraints[chosen].mUpDownFixedOffsset;
    }
}

Quaternion Procedural_LookAt::Rotation(float yawDegrees, float pitchDegrees)
{
    constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
    const float p = pitchDegrees * kRadiansPerDegree;
    const float y = yawDegrees * kRadiansPerDegree;
    const float sp = std::sin(p * 0.5f), cp = std::cos(p * 0.5f);
    const float sy = std::sin(y * 0.5f), cy = std::cos(y * 0.5f);
    // Product of the yaw about y and the pitch about x, with the pitch applied first. Yaw 90 and
    // pitch 0 give (0, 0.707, 0, 0.707).
    Quaternion q(sp * cy, cp * sy, -sp * sy, cp * cy);
    q.Normalize();
    return q;
}

Transform Procedural_LookAt::Compute()
{
    Agent* host = mpHostAgent.get();
    if (!host)
        return Transform();
    SklNodeData* record = GetDrivenNode();
    Node* driven = record ? record->mpNode.get() : nullptr;
    Vector3 rest;
    if (driven) {
        // The translation comes from the skeleton record, so the result changes the node's
        // rotation and keeps its place.
        rest = record->mLocal.mTrans;
    } else {
        // Without a driven bone or private node, the agent's own node is turned instead.
        driven = host->GetNode();
        if (!driven)
            return Transform();
        rest = driven->GetLocalTransform().mTrans;
    }
    // The camera name is compared first, so an agent that is itself called "cam" is not looked up
    // by name.
    Agent* target = mTargetAgent == look_at_target::kCameraName ? look_at_target::FindCameraAgent()
                                                                : Agent::FindAgent(mTargetName).get();
    if (!target)
        return Transform();
    Vector3 point;
    if (!look_at_target::TargetPoint(*target, mTargetNode.empty() ? nullptr : &mTargetNodeName, mTargetOffset, point))
        return Transform();
    // Must use the same base rotation that the computed turn replaces, or the node's present turn
    // would count twice.
    const Vector3 l = look_at_target::DirectionInRestFrame(*driven, mBaseRotation, point);
    float yaw = 0.0f;
    float pitch = 0.0f;
    ChooseAngles(l, mConstraints, mForcedConstraint, yaw, pitch);
    return Transform(Rotation(yaw, pitch), rest);
}
