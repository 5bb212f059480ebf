/*
 * Keeps the global list of pick boxes and finds the one under a window position. SetAgent binds
 * the box corners and the flag to the agent's property set, and each change of a corner is passed
 * to SelectableGrid. Pick walks the list, turns the window position into a world ray for each
 * camera, moves that ray into the agent's local frame and tests it against the box there. The list
 * order matters: game-selectable entries stand first, which lets Pick stop early.
 */
#include "scene/modules/Selectable.h"

#include "core/math/Color.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/SelectableGrid.h"
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"

Selectable::List Selectable::sList;

namespace {

const Symbol kExtentsMin("Extents Min");
const Symbol kExtentsMax("Extents Max");
const Symbol kGameSelectable("Game Selectable");

// A camera's ray in world space, computed once per camera and pick.
struct CameraRay {
    Camera* mpCamera = nullptr;
    bool mbValid = false;
    Vector3 mOrigin;
    Vector3 mDirection;

    // The answer, failure included, is kept for the last camera only, and x and y are not
    // compared. One CameraRay must therefore serve a single window position.
    bool For(Camera* camera, int x, int y)
    {
        if (camera == mpCamera)
            return mbValid;
        mpCamera = camera;
        mbValid = false;
        Ptr<Agent> owner = camera->GetAgent();
        if (!owner || !owner->GetNode())
            return false;
        mOrigin = owner->GetNode()->GetWorldTransform().mTrans;
        const Vector2 viewport = camera->WindowToViewport(float(x), float(y));
        // Whole pixels: the direction goes through the pixel's corner.
        mDirection = camera->ScreenToWorld(float(int(viewport.x)), float(int(viewport.y)));
        mbValid = true;
        return true;
    }
};

// The segment of the ray in the local frame of the agent's root node.
bool HitInAgentFrame(const Selectable& selectable, const CameraRay& ray, float& t)
{
    Node* node = selectable.mpAgent->GetNode();
    if (!node)
        return false;
    const Transform& world = node->GetWorldTransform();
    // The conjugate is the inverse only for a unit quaternion. Position and rotation are undone
    // but no scale is: with no rotation and the node at (5, 0, 0), a ray from (5, 0, -10) starts
    // at (0, 0, -10) in the box's frame.
    const Quaternion inverse = world.mRot.Conjugate();
    const Vector3 o = inverse.Rotate(ray.mOrigin - world.mTrans);
    const Vector3 d = inverse.Rotate(ray.mDirection);
    return Selectable::SegmentHitsBox(selectable.mBoundingBox, o, o + d * Selectable::kPickLength, t);
}

} // namespace

Selectable::Selectable()
{
    LinkAtHead();
}

Selectable::~Selectable()
{
    // The grid and the triggers hold plain pointers to this object, so they must drop them before
    // it goes.
    SelectableGrid::Untrack(this);
    Trigger::RemoveSelectableFromAll(this);
    sList.Remove(this);
}

void Selectable::LinkAtHead()
{
    sList.Insert(sList.GetHead(), this);
    // Head keys run -1, -2, -3 and tail keys 1, 2, 3, so two entries can be ordered without
    // walking the list.
    mListOrder = --sHeadOrder;
}

void Selectable::LinkAtTail()
{
    sList.PushBack(this);
    mListOrder = ++sTailOrder;
}

void Selectable::OnNodeInvalidated()
{
    if (mpGrid)
        mpGrid->MarkMoved(this);
}

float Selectable::GetOriginRadius()
{
    // The box is public and may have been changed directly; a difference from the tracked copy
    // means the kept radius is out of date.
    if (!(mBoundingBox.mMin == mTrackedBox.mMin && mBoundingBox.mMax == mTrackedBox.mMax))
        SelectableGrid::Track(this);
    return mOriginRadius;
}

void Selectable::SetExtentsMin(const Vector3& corner)
{
    mBoundingBox.mMin = corner;
    SelectableGrid::Track(this);
}

void Selectable::SetExtentsMax(const Vector3& corner)
{
    mBoundingBox.mMax = corner;
    SelectableGrid::Track(this);
}

void Selectable::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Selectable>(agent, module);
}

void Selectable::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    if (PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr) {
        props->AddKeyCallback(kExtentsMin, this, &Selectable::SetExtentsMin);
        props->AddKeyCallback(kExtentsMax, this, &Selectable::SetExtentsMax);
        props->AddKeyCallback(kGameSelectable, this, &Selectable::SetGameSelectable);
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    // Done after the callbacks have delivered both corners. The minimum stays and the maximum
    // moves: 2 and 1 become 2 and 2.001.
    for (int axis = 0; axis < 3; ++axis)
        if (mBoundingBox.mMax[axis] < mBoundingBox.mMin[axis] + kMinThickness)
            mBoundingBox.mMax[axis] = mBoundingBox.mMin[axis] + kMinThickness;
    SelectableGrid::Track(this);
}

void Selectable::SetGameSelectable(bool selectable)
{
    if (selectable == mbGameSelectable)
        return;
    mbGameSelectable = selectable;
    // Taken out before it is linked again, as its one set of links can stand in the list only
    // once.
    sList.Remove(this);
    if (selectable)
        LinkAtHead();
    else
        LinkAtTail();
}

bool Selectable::SegmentHitsBox(const BoundingBox& box, const Vector3& o, const Vector3& e, float& t)
{
    const int codeO = box.Outcode(o);
    if (codeO == 0)
        return false; // a box that holds the camera is never picked
    const int codeE = box.Outcode(e);
    if (codeE == 0) {
        t = 1.0f;
        return true;
    }
    // A shared bit means both ends lie beyond the same face, so the segment cannot touch the box.
    // With o below the minimum x (4) and e above the maximum (8), 4 & 8 is 0 and 4 ^ 8 = 12 sends
    // both x faces to the search.
    if (codeO & codeE)
        return false;
    return NearestFaceCrossing(box, o, e, codeO ^ codeE, t);
}

bool Selectable::NearestFaceCrossing(const BoundingBox& box, const Vector3& o, const Vector3& e, int faces, float& t)
{
    // Face bits per axis: below the minimum, above the maximum.
    static const int kBelow[3] = {4, 2, 16};
    static const int kAbove[3] = {8, 1, 32};
    // Above any crossing of the segment, which lies in [0, 1], so 2 left at the end means no face
    // was hit.
    float best = 2.0f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            if (!(faces & (side == 0 ? kBelow[axis] : kAbove[axis])))
                continue;
            const float face = side == 0 ? box.mMin[axis] : box.mMax[axis];
            const float from = o[axis];
            const float span = e[axis] - from;
            if (span == 0.0f)
                continue;
            // For x running from -10 to 10 and a box from -1 to 1, the near face gives 9 / 20 =
            // 0.45 and the far one 11 / 20 = 0.55; the smaller is kept. The face's own axis is
            // left out of the bounds check below, where rounding could put the point just off the
            // face.
            const float at = (face - from) / span;
            const Vector3 point = o + (e - o) * at;
            bool inside = true;
            for (int other = 0; other < 3 && inside; ++other)
                if (other != axis)
                    inside = point[other] >= box.mMin[other] && point[other] <= box.mMax[other];
            if (inside && at < best)
                best = at;
        }
    }
    if (best >= 2.0f)
        return false;
    t = best;
    return true;
}

Selectable* Selectable::Pick(int x, int y, bool onlyGameSelectable, Scene* filter)
{
    int32_t bestOrder = -10000;
    float bestT = 10000000.0f;
    Selectable* result = nullptr;
    CameraRay ray;
    for (Selectable* entry = sList.GetHead(); entry; entry = List::Next(entry)) {
        if (onlyGameSelectable && !entry->mbGameSelectable)
            break; // every later entry is not game-selectable either
        Agent* agent = entry->mpAgent.get();
        Scene* scene = agent ? agent->GetScene() : nullptr;
        if (!scene || agent->IsHidden() || scene->IsHidden() || (filter && scene != filter))
            continue;
        Camera* camera = agent->GetCamera();
        // Equal priority goes on to the box test, since a nearer box may still win.
        if (!camera || !scene->mbInputEnabled || scene->mRenderPriority < bestOrder)
            continue;
        if (camera->GetAgent().get() == agent || !ray.For(camera, x, y))
            continue;
        float t = 0.0f;
        if (!HitInAgentFrame(*entry, ray, t))
            continue;
        // A higher priority wins at any distance: priority 10 at t = 0.9 replaces priority 0 at t
        // = 0.2. Within one priority t must be strictly smaller, so on a tie the entry nearer the
        // head stays.
        if (scene->mRenderPriority > bestOrder || t < bestT) {
            result = entry;
            bestT = t;
            bestOrder = scene->mRenderPriority;
        }
    }
    return result;
}

bool Selectable::HitTest(int x, int y)
{
    Camera* camera = mpAgent ? mpAgent->GetCamera() : nullptr;
    if (!camera)
        return false;
    CameraRay ray;
    float t = 0.0f;
    return ray.For(camera, x, y) && HitInAgentFrame(*this, ray, t);
}

Selectable* Selectable::FindForAgent(const Agent* agent)
{
    for (Selectable* entry = sList.GetHead(); entry; entry = List::Next(entry))
        if (entry->mpAgent.get() == agent)
            return entry;
    return nullptr;
}

void Selectable::CreateModuleProps()
{
    PropertySet props;
    // The default box is one unit wide on each axis and centred on the node's origin.
    props.SetKeyValue(kExtentsMin, Vector3(-0.5f, -0.5f, -0.5f), true);
    props.SetKeyValue(kExtentsMax, Vector3(0.5f, 0.5f, 0.5f), true);
    props.SetKeyValue(Symbol("Selection Color"), Color(1.0f, 1.0f, 0.0f, 1.0f), true);
    props.SetKeyValue(kGameSelectable, true, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eSelectable), props);
}

MetaClassDescription* Selectable::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sGameSelectable, sSelectionOrder, sBoundingBox;
    description->mLifecycle = &MetaLifecyclePooled<Selectable>::kTable;
    description->AddMember(&sGameSelectable, "mbGameSelectable", MetaMemberOffset(&Selectable::mbGameSelectable), 0,
                           &GetMetaClassDescription<bool>);
    description->AddMember(&sSelectionOrder, "mSelectionOrder", MetaMemberOffset(&Selectable::mSelectionOrder), 0,
                           &GetMetaClassDescription<int>);
    description->AddMember(&sBoundingBox, "mBoundingBox", MetaMemberOffset(&Selectable::mBoundingBox), 0,
                           &GetMetaClassDescription<BoundingBox>);
    return description;
}
