#pragma once

#include <cstdint>
#include <vector>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/math/BoundingBox.h"
#include "core/math/Vector3.h"
#include "core/memory/TypeBlockPool.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/nodes/NodeListener.h"

class Agent;
class Scene;
class SelectableGrid;
class Trigger;

// The selectable module: an agent's pick box, an axis-aligned box in the
// local frame of the agent's root node. Every selectable stands in one global
// list in which all game-selectable entries come before the others (a new
// one goes to the head; changing the flag moves it to the head or the tail).
// Picking casts a segment of kPickLength units from each agent's scene camera
// through a window position; the scene of the highest render priority wins,
// then the nearest box. Triggers use the same boxes as their volumes,
// through the grid of their scene (SelectableGrid), which each selectable
// joins with its agent and keeps up to date by listening to the agent's root
// node. Objects come from the "Selectable" pool. Main thread only; no lock.
class Selectable : public ListNode<Selectable, 0>, public KeyCallbackTarget, public NodeListener {
public:
    static constexpr TypePoolCounts kBlockPool = {"Selectable", 256, 128};
    static constexpr float kPickLength = 10000.0f;
    // The thickness a box inverted at set-up gets on that axis.
    static constexpr float kMinThickness = 0.001f;

    using List = LinkedList<Selectable, 0>;

    // Linked at the head of the global list, game-selectable.
    Selectable();
    // Leaves the global list, its scene's grid and every trigger's inside
    // list (no exit call); its key callbacks go with it.
    ~Selectable() override;
    Selectable(const Selectable&) = delete;
    Selectable& operator=(const Selectable&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_selectable.prop".
    static void CreateModuleProps();
    // Binds "Extents Min", "Extents Max" and "Game Selectable" of the agent's
    // set, takes their values, then widens the box on every axis where the
    // maximum is not at least kMinThickness above the minimum (only here:
    // later key changes are stored as they come).
    void SetAgent(const Ptr<Agent>& agent);

    void SetExtentsMin(const Vector3& corner);
    void SetExtentsMax(const Vector3& corner);
    // A new value moves the selectable to the head (true) or tail (false).
    void SetGameSelectable(bool selectable);

    // The selectable hit at a game-window position, or null. Hidden agents,
    // hidden scenes, scenes that take no input or have no camera, the
    // camera's own agent and scenes other than the filter (when given) are
    // passed over; with onlyGameSelectable the walk ends at the first entry
    // that is not game-selectable.
    static Selectable* Pick(int x, int y, bool onlyGameSelectable, Scene* filter);
    static Selectable* PickGameSelectable(int x, int y) { return Pick(x, y, true, nullptr); }
    // The segment test of this box alone from its scene's camera; no flag,
    // priority or ownership rule applies. False without a camera.
    bool HitTest(int x, int y);
    // The first selectable of the list whose agent it is, or null.
    static Selectable* FindForAgent(const Agent* agent);

    // The segment from o to e against the box (inclusive): an o inside the
    // box never hits; an e inside hits at t = 1; else the nearest face
    // crossed, t in [0, 1] along the segment.
    static bool SegmentHitsBox(const BoundingBox& box, const Vector3& o, const Vector3& e, float& t);
    // The face search of SegmentHitsBox alone: the smallest t at which the
    // segment crosses one of `faces` (outcode bits) within the face's bounds
    // (inclusive); false when it crosses none.
    static bool NearestFaceCrossing(const BoundingBox& box, const Vector3& o, const Vector3& e, int faces, float& t);

    static List& GetList() { return sList; }
    Agent* GetAgent() const { return mpAgent.get(); }
    // Ascending from the head of the global list to its tail: a selectable
    // linked at the head gets a key below every other, one at the tail a key
    // above every other.
    int64_t GetListOrder() const { return mListOrder; }
    // mBoundingBox.GetOriginRadius(), kept while the box stays as it is.
    float GetOriginRadius();
    // The grid of the scene the selectable is filed in, or null.
    SelectableGrid* GetGrid() const { return mpGrid; }

    static const char* GetMetaTypeName() { return "Selectable"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    BoundingBox mBoundingBox;
    Ptr<Agent> mpAgent;
    int32_t mSelectionOrder = 0;
    bool mbGameSelectable = true;

private:
    friend class SelectableGrid;
    friend class Trigger;

    void OnNodeInvalidated() override;
    void LinkAtHead();
    void LinkAtTail();

    int64_t mListOrder = 0;
    // What the grid last took from the selectable: a direct change of either
    // is caught by SelectableGrid::SyncAll.
    Agent* mpTrackedAgent = nullptr;
    BoundingBox mTrackedBox;
    float mOriginRadius = 0.0f;
    SelectableGrid* mpGrid = nullptr;
    int32_t mGridSlot = -1;
    bool mbMoved = false;
    // The triggers whose inside list names this selectable, so that its
    // death or its agent's visits those alone.
    std::vector<Trigger*> mInsideOf;

    static List sList;
    static inline int64_t sHeadOrder = 0;
    static inline int64_t sTailOrder = 0;
};
