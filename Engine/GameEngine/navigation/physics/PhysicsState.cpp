#include "navigation/physics/PhysicsState.h"

#include <cmath>

#include "meta/MetaLifecycle.h"
#include "navigation/physics/Physics.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace Physics {
namespace {

// Roots this close to 0 (or below) are the contact just left.
constexpr float kRootEpsilon = 1e-6f;
// A flight shorter than this keeps every later bounce's height.
constexpr float kShortFlight = 0.1f;
// Moving at most this far in one update counts as having stopped.
constexpr float kStoppedDistance = 0.01f;

uint64_t sNextSerial = 1;

float GameTime()
{
    return GameEngine::GetFrameTimer().GetTotalTime();
}

} // namespace

State::State() : mSerial(sNextSerial++) {}

State::~State()
{
    DCArray<Ptr<Agent>>& moving = GetMovingAgents();
    for (int i = 0; i < moving.GetSize(); ++i) {
        if (moving[i] == mpAgent) {
            moving.RemoveElement(i);
            break;
        }
    }
}

MetaClassDescription* State::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<State>::kTable;
    return description;
}

void State::Start(const Ptr<Agent>& agent, const Vector3& start, const Vector3& velocity, const Vector3& acceleration,
                  int mode, float duration, bool apply, bool ground, float bounce)
{
    mpAgent = agent;
    mStart = start;
    mPosition = start;
    mVelocity = velocity;
    mAcceleration = acceleration;
    mMode = mode;
    mDuration = duration;
    mbApply = apply;
    mbGround = ground;
    mBounce = bounce;
    mStartTime = mLastTime = GameTime();
    mElapsed = 0.0f;
    mArcTime = 0.0f;
    mTimeToContact = -1.0f;
    mbDone = false;
    mbNotified = false;
    SolveGroundContact(false);
}

void State::ComputePosition(float t)
{
    mPosition = mStart + mVelocity * t + (mAcceleration * 0.5f * t) * t;
}

void State::SolveGroundContact(bool atContact)
{
    if (!mbGround) {
        mTimeToContact = -1.0f;
        mArcTime = 0.0f;
        return;
    }
    if (atContact) {
        const float contact = mArcTime + mTimeToContact;
        ComputePosition(contact);
        mStart = mPosition;
        // The contact is on the plane: rounding that left the start just
        // below it would make the ground just left count as the next
        // contact, and the agent would then fall through.
        mStart.y = 0.0f;
        mVelocity = mVelocity + mAcceleration * contact;
        mVelocity.y = -mBounce * mVelocity.y;
        mArcTime = -mTimeToContact;
    }
    // start.y + B t + A t^2 = 0. Without vertical acceleration, or with no
    // real root, the arc never comes down to the ground again.
    const float a = 0.5f * mAcceleration.y;
    const float b = mVelocity.y;
    const float discriminant = b * b - 4.0f * a * mStart.y;
    float root = -1.0f;
    if (a != 0.0f && discriminant >= 0.0f) {
        const float s = std::sqrt(discriminant);
        for (const float r : {(s - b) / (2.0f * a), (-b - s) / (2.0f * a)})
            if (r > kRootEpsilon && (root < 0.0f || r < root))
                root = r;
    }
    if (!(root > 0.0f) || !std::isfinite(root)) {
        mbGround = false;
        return;
    }
    if (atContact) {
        mTimeToContact = root - mArcTime;
    } else {
        mArcTime = 0.0f;
        mTimeToContact = root;
    }
    if (root < kShortFlight)
        mBounce = 1.0f;
}

void State::ApplyPosition()
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (node)
        node->SetLocalPosition(mPosition);
}

void State::Update()
{
    if (mbDone)
        return;
    const float now = GameTime();
    const Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    const float dt = (now - mLastTime) * (scene ? scene->GetTimeScale() : 1.0f);
    mLastTime = now;
    mElapsed += dt;
    mArcTime += dt;
    mTimeToContact -= dt;
    if (mMode == eModeTime && mDuration <= mElapsed) {
        // The last update places the agent where the duration puts it, the
        // target itself for a movement to a point.
        const float overshoot = mElapsed - mDuration;
        mElapsed = mDuration;
        mArcTime -= overshoot;
        mTimeToContact += overshoot;
        mbDone = true;
    }
    const Vector3 before = mPosition;
    if (mbGround && mTimeToContact <= 0.0f)
        SolveGroundContact(true);
    ComputePosition(mArcTime);
    if (mbApply)
        ApplyPosition();
    // Without time passing nothing could have moved.
    if (mMode == eModeStopped && dt > 0.0f && (before - mPosition).Length() <= kStoppedDistance)
        mbDone = true;
    if (mbDone)
        NotifyDoneMoving(*this);
}

void Manager::Update()
{
    DCArray<Ptr<Agent>>& moving = GetMovingAgents();
    for (int i = moving.GetSize() - 1; i >= 0; --i) {
        if (i >= moving.GetSize())
            continue;
        Node* node = moving[i] ? moving[i]->GetNode() : nullptr;
        const State* state = node ? node->GetObjData<State>(Symbol(), false) : nullptr;
        if (state && state->mbDone)
            node->RemoveObjData<State>(Symbol());
    }
}

} // namespace Physics
