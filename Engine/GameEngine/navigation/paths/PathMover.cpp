/*
 * Walks an agent along a path by rewriting one animation value each frame. PathToPos searches the
 * walk boxes, applies this object as an animation on a new controller and hands the path to
 * SetPath, which owns it from then on. Update advances mDistanceAlongPath by the current speed,
 * and UpdateTransform turns that distance into a position and an eased rotation in
 * mpAbsoluteValue. SetPath(nullptr) is the common way out: it books the distance walked, deletes
 * the path and ends the controller. SetAgent has to come before PathToPos, which starts nothing
 * without an agent.
 */
#include "navigation/paths/PathMover.h"

#include <algorithm>
#include <iterator>

#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animvalues/ComputedValue.h"
#include "core/console/ConsoleBase.h"
#include "core/object/FunctionBase.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/UnitWeights.h"
#include "navigation/movers/Mover.h"
#include "navigation/paths/Path.h"
#include "navigation/paths/PathTo.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/seams/ProceduralSeam.h"

namespace {

const Symbol kAbsoluteNode("absoluteNode");
const Symbol kRelativeNode("relativeNode");
const Symbol kDistanceTraveled("Distance Traveled");
const Symbol kWalkAnimatorWalkBoxes("Walk Animator - Walk Boxes");

constexpr uint32_t kKindPlacement = 4;
constexpr uint32_t kAbsoluteValueFlag = 0x80000;

// The walk animator's notice of a new forward animation.
class ForwardAnimationCallback : public FunctionBase {
public:
    explicit ForwardAnimationCallback(PathMover* mover) : mpMover(mover) {}
    void* GetTarget() const override { return mpMover; }
    // Callbacks for the same mover count as equal, whichever object they are.
    bool IsEqual(const FunctionBase* other) const override { return other && other->GetTarget() == mpMover; }
    void Call(void* value, MetaClassDescription* description) override
    {
        // The walk animator hands its forward animation as a Ptr<Animation>.
        (void)description;
        if (mpMover && value)
            mpMover->SetForwardAnimation(*static_cast<Ptr<Animation>*>(value));
    }

private:
    // Not owned; the mover's destructor asks the walk animator to drop the callbacks made for it.
    PathMover* mpMover;
};

// The value at the controller's time laid over the identity, as the mover
// blends; the identity while the controller is not active.
Transform Evaluate(AnimationValueInterfaceBase& value, PlaybackController& controller)
{
    // The identity has no translation, so Update reads a speed of 0 from an inactive controller.
    if (!controller.IsActive())
        return Transform();
    ComputedValue<Transform> record;
    value.ComputeValue(&record, controller.GetTime(), GetUnitWeights());
    // Fading the weights fades the speed: a value of 2 at full weight with an active contribution
    // of 0.5 gives 1.
    record.mContribution *= controller.mActiveContribution;
    record.mRotationContribution *= controller.mActiveContribution;
    return Mover::Blend(Transform(), record);
}

} // namespace

PathMover::PathMover()
{
    mpAbsoluteValue = new SingleValue<Transform>;
    mpAbsoluteValue->mName = kAbsoluteNode;
    mpAbsoluteValue->SetValueKind(kKindPlacement);
    mpAbsoluteValue->mFlags |= kAbsoluteValueFlag;
    // The list holds the reference; mpAbsoluteValue is a plain pointer that stays good as long as
    // the entry does.
    mValues.Add(Ptr<AnimationValueInterfaceBase>(mpAbsoluteValue));
}

PathMover::~PathMover()
{
    if (Agent* agent = mpAgent.get(); agent && mbHasWalkAnimator)
        ProceduralSeam::Get().WalkAnimatorRemoveForwardAnimationCallbacks(*agent, this);
    // Has to run before the resets below: it needs mpAgent to book the distance walked and
    // mpController to end the walk.
    SetPath(nullptr);
    mpForwardController.reset();
    // Points into the forward animation, so it is cleared before that reference is released.
    mpForwardVelocity = nullptr;
    mpForwardAnimation.reset();
    mpController.reset();
    mpAgent.reset();
}

PathMover* PathMover::Find(Agent& agent, bool create)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<PathMover>(Symbol(), create) : nullptr;
}

void PathMover::SetAgent(const Ptr<Agent>& agent)
{
    // Keeps a repeated call from registering a second callback with the walk animator.
    if (mpAgent == agent)
        return;
    // Set before SetForwardAnimation runs, which builds no controller without an agent.
    mpAgent = agent;
    if (!agent)
        return;
    if (AnimationManager* manager = AnimationManager::FindOrCreate(agent))
        manager->mpAgent = agent;
    ProceduralSeam& procedural = ProceduralSeam::Get();
    mbHasWalkAnimator = procedural.WalkAnimatorExists(*agent);
    if (mbHasWalkAnimator) {
        // Fetched directly once, so that an animation chosen before the callback was registered is
        // not missed.
        SetForwardAnimation(Ptr<Animation>(procedural.WalkAnimatorGetForwardAnimation(*agent)));
        procedural.WalkAnimatorAddForwardAnimationCallback(*agent, new ForwardAnimationCallback(this));
    }
    mpPathTo = PathTo::GetPathTo(*agent);
}

// Boxes named by the agent that do not load fall through to the scene's. `chosen` is written only
// when boxes are returned and otherwise keeps its old value.
WalkBoxes* PathMover::ChooseWalkBoxes(Agent& agent, Handle<WalkBoxes>* chosen)
{
    if (PropertySet* props = agent.GetAgentProps().GetObject()) {
        Handle<WalkBoxes> own;
        if (props->GetKeyValue(kWalkAnimatorWalkBoxes, own, 1))
            if (WalkBoxes* boxes = own.GetObject()) {
                if (chosen)
                    *chosen = own;
                return boxes;
            }
    }
    Scene* scene = agent.GetScene();
    if (!scene)
        return nullptr;
    Handle<WalkBoxes> sceneBoxes = scene->mhWalkBoxes;
    WalkBoxes* boxes = sceneBoxes.GetObject();
    if (boxes && chosen)
        *chosen = sceneBoxes;
    return boxes;
}

Ptr<PlaybackController> PathMover::PathToPos(const Vector3& destination)
{
    // Read before SetPath clears mpPath. The old walk ends here even if no new one can start.
    const bool wasWalking = mpPath != nullptr;
    SetPath(nullptr);
    Agent* agent = mpAgent.get();
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node)
        return Ptr<PlaybackController>();
    Handle<WalkBoxes> handle;
    WalkBoxes* boxes = ChooseWalkBoxes(*agent, &handle);
    if (!boxes)
        return Ptr<PlaybackController>();
    // Owned by this function until SetPath takes it, so each early return from here on has to
    // delete it.
    auto* path = new Path;
    path->mhWalkBoxes = handle;
    mpPathTo = PathTo::GetPathTo(*agent);
    if (mpPathTo) {
        // Without a PathTo the limit from before stays in force.
        mMaxDistanceToTravel = mpPathTo->mMaxPathLength;
        if (!mpPathTo->mEnablePathing) {
            delete path;
            return Ptr<PlaybackController>();
        }
    }
    const Vector3 start = node->GetWorldTransform().mTrans;
    // A path of length 0 is refused as well, so asking for the point the agent already stands on
    // starts no walk. The negated test also refuses a length that is not a number.
    if (!boxes->FindPath(start, destination, 0.0f, *path, true) || !(path->GetLength() > 0.0f)) {
        ConsolePrintf(2, nullptr, "PathMover::PathToPosFailed to find path...\n");
        delete path;
        return Ptr<PlaybackController>();
    }

    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller) {
        delete path;
        return controller;
    }
    controller->SetName(Symbol(agent->GetName() + " - Path mover controller"));
    controller->SetScene(agent->GetScene());
    controller->mFlags |= kControllerFlags;
    controller->SetPriority(ProceduralSeam::Get().WalkAnimatorGetForwardPriority());
    mpController = controller;
    if (AnimationManager* manager = AnimationManager::Find(*agent))
        manager->ApplyAnimation(controller, Ptr<Animation>(this), AnimationManager::eRouteAll);
    SetPath(path);
    // Writes the start point at once, so the value does not wait for the first Update to hold this
    // path's position.
    UpdateTransform();
    controller->SetLength(1.0f);
    // The value does not depend on the controller's time. Looping keeps the controller going past
    // its length of 1 until SetPath ends it.
    controller->mFlags |= PlaybackController::eLooping;
    controller->Play();
    // A redirected walk takes its first step within this call.
    if (wasWalking)
        Update();
    return controller;
}

void PathMover::SetPath(Path* path)
{
    if (mpPath) {
        Agent* agent = mpAgent.get();
        PathTo* pathTo = agent ? PathTo::GetPathTo(*agent) : nullptr;
        // A path nobody walked adds nothing. With 12 traveled before and 3.5 on this path, 15.5 is
        // stored.
        if (pathTo && mDistanceAlongPath > 0.0f)
            if (PropertySet* props = agent->GetAgentProps().GetObject())
                props->SetKeyValue(kDistanceTraveled, pathTo->mDistanceTraveled + mDistanceAlongPath, true);
        delete mpPath;
        mpPath = nullptr;
        if (mpController)
            mpController->Stop();
    }
    mpPath = path;
    // Installing a path returns before the controller is ended, since PathToPos has already put
    // the new walk's controller in mpController.
    if (path) {
        mDistanceAlongPath = 0.0f;
        return;
    }
    if (Ptr<PlaybackController> ended = mpController) {
        // Cleared before End, so code run by the completion finds no current walk and may start
        // another. The local reference keeps the controller alive through the call.
        mpController.reset();
        // Its completion wakes the scripts waiting on the walk.
        ended->End();
    }
}

void PathMover::EndForwardController()
{
    if (Ptr<PlaybackController> ended = mpForwardController) {
        // Cleared first for the same reason as in SetPath.
        mpForwardController.reset();
        ended->End();
    }
}

void PathMover::SetForwardAnimation(Ptr<Animation> animation)
{
    // The same animation again leaves its clock running instead of starting it over.
    if (animation == mpForwardAnimation)
        return;
    EndForwardController();
    // Belongs to the old animation, so it must not outlive the assignment below.
    mpForwardVelocity = nullptr;
    mpForwardAnimation = animation;
    Agent* agent = mpAgent.get();
    if (!animation || !agent)
        return;
    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller)
        return;
    controller->SetName(Symbol(agent->GetName() + " - Path mover forward velocity controller"));
    controller->mFlags |= PlaybackController::eLooping;
    controller->SetLength(animation->mLength);
    controller->SetScene(agent->GetScene());
    // This controller is not applied to the agent here; it only serves as the clock that Update
    // moves on and Evaluate samples.
    controller->Play();
    mpForwardController = controller;
    // A plain pointer, kept valid by mpForwardAnimation. While it is null, Update walks at
    // kDefaultSpeed.
    mpForwardVelocity = animation->FindValue(kRelativeNode, ::GetMetaClassDescription<Transform>()).get();
}

bool PathMover::IsPathing() const
{
    return mpController && mpController->IsActive();
}

float PathMover::GetPathDistanceRemaining() const
{
    // Measured to the path's end, whatever mMaxDistanceToTravel allows. It can fall below 0 for a
    // frame: a step past the end of a path of 10 to 10.3 gives -0.3.
    return mpPath ? mpPath->GetLength() - mDistanceAlongPath : 0.0f;
}

void PathMover::Update()
{
    Agent* agent = mpAgent.get();
    const Scene* scene = agent ? agent->GetScene() : nullptr;
    const float step = GameEngine::GetFrameTimer().GetFrameTime() * (scene ? scene->GetTimeScale() : 1.0f);
    if (!mpPath)
        return;
    // The end is seen in the update after the one that reached it.
    if (!(mpPath->GetLength() > mDistanceAlongPath) || !(mMaxDistanceToTravel > mDistanceAlongPath)) {
        SetPath(nullptr);
        return;
    }
    if (mpForwardVelocity && mpForwardController && agent) {
        mpForwardController->SetTime(mpForwardController->GetTime() + step);
        ProceduralSeam& procedural = ProceduralSeam::Get();
        // Switched on for the sampling only; an early exit added to this branch would have to
        // switch it off too.
        procedural.WalkAnimatorSetPathMoving(*agent, true);
        const Transform velocity = Evaluate(*mpForwardVelocity, *mpForwardController);
        // Only the z part counts as forward speed; sideways or vertical motion in the animation
        // does not advance the walk.
        mSpeed = velocity.mTrans.z * (mpController ? mpController->GetEffectiveTimeScale() : 1.0f);
        procedural.WalkAnimatorSetPathMoving(*agent, false);
    } else {
        mSpeed = kDefaultSpeed;
    }
    // Limited by the allowed distance, not by the path's length. On a path of 10, a step of 0.1 at
    // speed 2 and scale 1 goes from 9.9 to 10.1; PointAtDistance answers with the end, and the
    // next update ends the walk. A negative speed stops at the start.
    mDistanceAlongPath = std::clamp(mDistanceAlongPath + step * mSpeed * mScale, 0.0f, mMaxDistanceToTravel);
    UpdateTransform();
}

void PathMover::UpdateTransform()
{
    Agent* agent = mpAgent.get();
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!mpPath || !node)
        return;
    const Vector3 p0 = mpPath->PointAtDistance(mDistanceAlongPath);
    // At the path's end both points are the same and the direction is zero.
    const Vector3 p1 = mpPath->PointAtDistance(mDistanceAlongPath + kLookAhead);
    Vector3 direction = p1 - p0;
    // Level: a climbing path does not tilt the agent.
    direction.y = 0.0f;
    const float length = direction.Length();
    if (length >= kTinyLength)
        direction = direction / length;
    // After the division the length is about 1, so this passes for a usable direction. A zero one,
    // at the end or on a vertical stretch, leaves mFacingRot as it was.
    if (direction.Length() > kLookAhead)
        mFacingRot.SetDirection(direction);
    const Quaternion current = node->GetWorldTransform().mRot;
    // The share of the remaining turn made this frame: a rate of 5 over 0.02 s gives 0.1. The cap
    // at 1 keeps a long frame from turning past the target.
    const float turn = std::min(
        GameEngine::GetFrameTimer().GetFrameTime() * ProceduralSeam::Get().WalkAnimatorGetTurnRate(*agent), 1.0f);
    Quaternion facing;
    Quaternion::Slerp(facing, current, mFacingRot, turn);
    mpAbsoluteValue->SetValue(Transform(facing, p0));
}

MetaClassDescription* PathMover::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<PathMover>();
}

MetaClassDescription* PathMover::DescribeMetaClass(MetaClassDescription* d)
{
    // Animation is the first base: its part starts the object.
    const MetaMemberRow members[] = {
        {"Baseclass_Animation", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<Animation>},
        {"mpAgent", MetaMemberOffset(&PathMover::mpAgent), 0, &::GetMetaClassDescription<Ptr<PtrBase>>},
        {"mpPath", MetaMemberOffset(&PathMover::mpPath), 0, &::GetMetaClassDescription<Path*>},
        {"mpController", MetaMemberOffset(&PathMover::mpController), 0, &::GetMetaClassDescription<Ptr<PtrBase>>},
        {"mbRun", MetaMemberOffset(&PathMover::mbRun), 0, &::GetMetaClassDescription<bool>},
        {"mScale", MetaMemberOffset(&PathMover::mScale), 0, &::GetMetaClassDescription<float>},
        {"mSpeed", MetaMemberOffset(&PathMover::mSpeed), 0, &::GetMetaClassDescription<float>},
        {"mDistanceAlongPath", MetaMemberOffset(&PathMover::mDistanceAlongPath), 0, &::GetMetaClassDescription<float>},
        {"mMaxDistanceToTravel", MetaMemberOffset(&PathMover::mMaxDistanceToTravel), 0,
         &::GetMetaClassDescription<float>},
    };
    // Sized from the row table, so a new row needs no count changed here.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<PathMover>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
