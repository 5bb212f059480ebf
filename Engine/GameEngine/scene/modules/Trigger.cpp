/*
 * Tests trigger boxes against the selectables of their scene and calls a script function when one
 * enters or leaves. An update syncs the grids, then each enabled trigger either tests its named
 * target or gathers candidates from the grid and its inside list. A changed result updates the
 * inside list first and calls the script last. Since a script may destroy what is being walked,
 * the walk's position lives in static state that the destructors correct. An inside list and the
 * links back from its selectables are changed together.
 */
#include "scene/modules/Trigger.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/SelectableGrid.h"
#include "scene/requests/SceneScriptCalls.h"
#include "scene/Scene.h"

Trigger::List Trigger::sList;
// Static rather than local, so the destructors can reach it and it outlives a trigger that dies in
// its own callback.
Trigger::Walk Trigger::sWalk;

namespace {

// SetAgent binds the same symbols that CreateModuleProps writes, so the keys in the module file
// and those listened to cannot drift apart.
const Symbol kEnteredCallback("Trigger Entered Callback");
const Symbol kExitedCallback("Trigger Exited Callback");
const Symbol kTargetName("Trigger Target Name");
const Symbol kEnabled("Trigger Enabled");

Selectable* SelectableOf(Agent* agent)
{
    Node* node = agent ? agent->GetNode() : nullptr;
    return node ? node->GetObjData<Selectable>(Symbol(), false) : nullptr;
}

// Clears the walk's state when the walk that set it ends.
struct WalkScope {
    bool& mbRunning;
    explicit WalkScope(bool& running) : mbRunning(running) { mbRunning = true; }
    ~WalkScope() { mbRunning = false; }
};

} // namespace

Trigger::Trigger()
{
    sList.PushBack(this);
}

Trigger::~Trigger()
{
    // Must come before the list removal, while the link to the following trigger is still there to
    // read.
    if (sWalk.mpNext == this)
        sWalk.mpNext = List::Next(this);
    if (sWalk.mpCurrent == this)
        sWalk.mpCurrent = nullptr;
    // Removes the links back, which would otherwise dangle and be followed when one of these
    // selectables dies.
    for (Selectable* inside : mAgentsInside)
        std::erase(inside->mInsideOf, this);
    sList.Remove(this);
}

void Trigger::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Trigger>(agent, module);
}

void Trigger::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr;
    if (!props)
        return;
    props->AddKeyCallback(kEnteredCallback, this, &Trigger::SetEnteredCallback);
    props->AddKeyCallback(kExitedCallback, this, &Trigger::SetExitedCallback);
    props->AddKeyCallback(kTargetName, this, &Trigger::SetTargetName);
    props->AddKeyCallback(kEnabled, this, &Trigger::SetEnabled);
    // Comes after the four registrations, so the values already in the set reach the setters too
    // and not just later changes.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

void Trigger::UpdateAll()
{
    if (sWalk.mbRunning)
        return;
    WalkScope scope(sWalk.mbRunning);
    // The sync walks the global selectable list, so it is spared when there is no trigger to use
    // it.
    if (sList.GetHead())
        SelectableGrid::SyncAll();
    for (Trigger* trigger = sList.GetHead(); trigger; trigger = sWalk.mpNext) {
        // Stored before the tests because the trigger may destroy itself in them. A trigger made
        // by a callback joins the tail, so it is still tested in this walk if another trigger
        // follows the current one; made by the last trigger, it waits for the next update.
        sWalk.mpNext = List::Next(trigger);
        trigger->RunTests();
    }
    sWalk = Walk();
}

void Trigger::Update()
{
    if (sWalk.mbRunning)
        return;
    WalkScope scope(sWalk.mbRunning);
    SelectableGrid::SyncAll();
    // The trigger may be gone after this, so what follows touches static state alone.
    RunTests();
    sWalk = Walk();
}

void Trigger::RunTests()
{
    // A disabled trigger keeps its inside list and reports nothing. Once enabled again, it reports
    // the exit of whoever left in the meantime.
    if (!mbEnabled || !mpAgent)
        return;
    Selectable* own = SelectableOf(mpAgent.get());
    Scene* scene = mpAgent->GetScene();
    // An agent without a box watches nothing.
    if (!own || !scene)
        return;
    sWalk.mpCurrent = this;
    sWalk.mpOwn = own;
    if (!mTargetName.empty()) {
        // A single pair needs no grid. If the name leads to no selectable, nothing is tested and
        // the inside list stays as it is.
        Scene::AgentInfo* record = scene->FindAgentInfo(Symbol(mTargetName));
        Selectable* target = record ? SelectableOf(record->mpAgent.get()) : nullptr;
        if (target)
            TestSelectable(own, target);
    } else {
        // The selectables of the scene in global list order, as a walk of
        // that list would meet them, but only those that may touch the box
        // or are inside it: any other would test false and stay outside.
        // Each test may call out, and a script can move, hide, make or
        // destroy anything: after a call the candidates after the last one
        // tested are gathered again. The walk ends when this trigger or its
        // box dies.
        std::vector<Selectable*>& candidates = sCandidates;
        int64_t last = INT64_MIN;
        GatherCandidates(own, scene, last, candidates);
        for (size_t i = 0; i < candidates.size();) {
            Selectable* other = candidates[i++];
            // Order and index are taken before the test, since the selectable may be destroyed in
            // it and must not be read afterwards.
            last = other->GetListOrder();
            sWalk.mbCalledOut = false;
            if (other->mpAgent && other->mpAgent->GetScene() == scene)
                TestSelectable(own, other);
            // Compared before any member is used, because this object may no longer exist. The
            // candidate vector is static, so clearing it below is still valid.
            if (sWalk.mpCurrent != this || sWalk.mpOwn != own)
                break;
            if (sWalk.mbCalledOut) {
                // The old pointers may dangle. With orders 3, 5 and 9, if the call for 5 destroys
                // 9, a new gathering after 5 comes back without it.
                GatherCandidates(own, scene, last, candidates);
                i = 0;
            }
        }
        candidates.clear();
    }
    sWalk.mpCurrent = nullptr;
    sWalk.mpOwn = nullptr;
}

void Trigger::GatherCandidates(Selectable* own, Scene* scene, int64_t after, std::vector<Selectable*>& out)
{
    out.clear();
    SelectableGrid* grid = SelectableGrid::For(scene);
    if (!grid)
        return;
    // A box where the trigger's agent has no node meets nothing: only the
    // selectables inside can change (they leave).
    if (Node* node = mpAgent->GetNode())
        grid->Query(node->GetWorldTransform().mTrans, own->GetOriginRadius(), own, out);
    // Those inside are added even when far away, or the grid would leave them out and their exit
    // would go unnoticed. A near one is then listed twice.
    for (Selectable* inside : mAgentsInside)
        if (inside != own && inside->GetGrid() == grid)
            out.push_back(inside);
    // Drops what was already tested. With `after` at 5, orders 3, 5, 9 and 9 shrink to 9 and 9;
    // sorting brings equal pointers together, so unique leaves one.
    out.erase(
        std::remove_if(out.begin(), out.end(), [after](const Selectable* s) { return s->GetListOrder() <= after; }),
        out.end());
    std::sort(out.begin(), out.end(),
              [](const Selectable* a, const Selectable* b) { return a->GetListOrder() < b->GetListOrder(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool Trigger::IsInside(const Selectable* selectable) const
{
    for (const Selectable* inside : mAgentsInside)
        if (inside == selectable)
            return true;
    return false;
}

void Trigger::TestSelectable(Selectable* own, Selectable* other)
{
    if (!own || !other || !mpAgent || !other->mpAgent)
        return;
    const bool wasInside = IsInside(other);
    bool colliding = false;
    Agent* otherAgent = other->mpAgent.get();
    // Hiding an agent or losing a node counts as not colliding, so a selectable that was inside
    // gets a regular exit.
    if (!otherAgent->IsHidden() && mpAgent->GetNode() && otherAgent->GetNode())
        colliding = BoundingBox::CollideOriented(own->mBoundingBox, mpAgent->GetNode()->GetWorldTransform(),
                                                 own->GetOriginRadius(), other->mBoundingBox,
                                                 otherAgent->GetNode()->GetWorldTransform(), other->GetOriginRadius());
    // The list changes before the call, so the script meets the new state and a nested removal
    // finds consistent links. The call stays last because this trigger may not survive it.
    if (colliding && !wasInside) {
        AddInside(other);
        CallEnterExitCallbacks(other, true);
    } else if (!colliding && wasInside) {
        RemoveSelectable(other);
        CallEnterExitCallbacks(other, false);
    }
}

void Trigger::CallEnterExitCallbacks(Selectable* other, bool entered)
{
    Agent* otherAgent = other ? other->mpAgent.get() : nullptr;
    Agent* ownAgent = mpAgent.get();
    if (!otherAgent || !ownAgent)
        return;
    // Set before the function lookup, so it may be set with no script run; that costs just one
    // more gathering.
    sWalk.mbCalledOut = true;
    SceneScriptCalls& scripts = SceneScriptCalls::Get();
    // Everything is read before the call: it may destroy this trigger and
    // both agents.
    const String name = entered ? mEnteredCallback : mExitedCallback;
    if (!name.empty()) {
        // A configured name without a matching function ends here and does not fall back to the
        // default name.
        if (!scripts.FunctionExists(name))
            return;
        // With a target name the script gets the trigger's agent alone; otherwise the visitor
        // comes first and the trigger's agent second.
        if (!mTargetName.empty())
            scripts.CallFunctionWithAgents(name, ownAgent, nullptr);
        else
            scripts.CallFunctionWithAgents(name, otherAgent, ownAgent);
        return;
    }
    // Agent Bob entering the trigger of agent Door looks for BobEnteredDoor, which is called
    // without arguments.
    const String defaultName = otherAgent->GetName() + (entered ? "Entered" : "Exited") + ownAgent->GetName();
    if (scripts.FunctionExists(defaultName))
        scripts.ExecuteFunction(defaultName);
}

// Does not look for duplicates; TestSelectable calls it only after IsInside said no.
void Trigger::AddInside(Selectable* selectable)
{
    mAgentsInside.Add(selectable);
    selectable->mInsideOf.push_back(this);
}

void Trigger::RemoveSelectable(Selectable* selectable)
{
    for (int i = 0; i < mAgentsInside.GetSize(); ++i) {
        if (mAgentsInside[i] == selectable) {
            mAgentsInside.RemoveElement(i);
            std::erase(selectable->mInsideOf, this);
            return;
        }
    }
}

void Trigger::RemoveSelectableFromAll(Selectable* selectable)
{
    if (sWalk.mpOwn == selectable)
        sWalk.mpOwn = nullptr;
    // Each call erases the last link, which is what ends the loop. It relies on the link having
    // its counterpart in that trigger's inside list.
    while (!selectable->mInsideOf.empty())
        selectable->mInsideOf.back()->RemoveSelectable(selectable);
}

void Trigger::RemoveAgentFromAll(const Ptr<Agent>& agent)
{
    Selectable* selectable = SelectableOf(agent.get());
    if (!selectable)
        return;
    // Copied because RemoveSelectable erases from mInsideOf while the loop runs.
    const std::vector<Trigger*> holders = selectable->mInsideOf;
    for (Trigger* trigger : holders)
        if (trigger->mpAgent != agent)
            trigger->RemoveSelectable(selectable);
}

void Trigger::ClearAllInsideLists()
{
    for (Trigger* trigger = sList.GetHead(); trigger; trigger = List::Next(trigger)) {
        // Clears links to the other triggers as well, which holds only because every inside list
        // is emptied in the same pass.
        for (Selectable* inside : trigger->mAgentsInside)
            inside->mInsideOf.clear();
        trigger->mAgentsInside.Clear();
    }
}

void Trigger::CreateModuleProps()
{
    PropertySet props;
    props.AddParent(Handle<PropertySet>(AgentModules::GetModuleFileName(AgentModules::eSelectable)), false);
    props.SetKeyValue(Symbol("Game Selectable"), false, true);
    props.SetKeyValue(Symbol("Selection Color"), Color(1.0f, 0.25f, 0.25f, 1.0f), true);
    // The default box measures 1 by 0.25 by 1, centred on the agent in x and z and reaching from 0
    // up to 0.25 in y.
    props.SetKeyValue(Symbol("Extents Max"), Vector3(0.5f, 0.25f, 0.5f), true);
    props.SetKeyValue(Symbol("Extents Min"), Vector3(-0.5f, 0.0f, -0.5f), true);
    props.SetKeyValue(kEnteredCallback, String(), true);
    props.SetKeyValue(kExitedCallback, String(), true);
    props.SetKeyValue(kTargetName, String(), true);
    props.SetKeyValue(kEnabled, true, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eTrigger), props);
}

MetaClassDescription* Trigger::DescribeMetaClass(MetaClassDescription* description)
{
    // Static because the description is handed their addresses and needs them after this function
    // returns.
    static MetaMemberDescription sEntered, sExited, sTarget, sEnabled;
    description->mLifecycle = &MetaLifecycle<Trigger>::kTable;
    description->AddMember(&sEntered, "mEnteredCallback", MetaMemberOffset(&Trigger::mEnteredCallback), 0,
                           &GetMetaClassDescription<String>);
    description->AddMember(&sExited, "mExitedCallback", MetaMemberOffset(&Trigger::mExitedCallback), 0,
                           &GetMetaClassDescription<String>);
    description->AddMember(&sTarget, "mTargetName", MetaMemberOffset(&Trigger::mTargetName), 0,
                           &GetMetaClassDescription<String>);
    description->AddMember(&sEnabled, "mbEnabled", MetaMemberOffset(&Trigger::mbEnabled), 0,
                           &GetMetaClassDescription<bool>);
    return description;
}
