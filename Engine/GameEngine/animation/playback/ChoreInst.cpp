// A chore's playback: creating and building it, the frame's curves, its
// completion, and a chore played as a resource of another chore.

#include "animation/playback/ChoreInst.h"

#include <iterator>

#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/playback/BoundCallbacks.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/PlaybackLifecycle.h"
#include "core/console/ConsoleBase.h"
#include "propertyset/CountedMethod1.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "shell/seams/NavigationSeam.h"

namespace {

using Completion = Method1<ChoreInst, PlaybackController, Ptr<ChoreInst>>;

// A chore agent that bears this name, or is remapped to it, is passed over without a message.
const String kSkipName("__skip");

} // namespace

ChoreInst::List ChoreInst::sInsts;

// Listed before it has a controller or a chore, which is why UpdateAll tests for the controller.
ChoreInst::ChoreInst()
{
    sInsts.PushBack(this);
    mbListed = true;
}

ChoreInst::~ChoreInst()
{
    // The local hold keeps the controller alive while End runs, as PlaybackCompleted clears
    // mpController in the middle of it.
    if (mpController) {
        // Ending runs PlaybackCompleted, which lets go of the controller.
        Ptr<PlaybackController> controller = mpController;
        controller->End();
        mpController = nullptr;
        controller = nullptr;
        // Comes after both holds are dropped, so that this controller can be among those freed.
        PlaybackController::DeleteUnreferenced();
    }
    while (ChoreAgentInst* inst = mAgentInsts.GetHead()) {
        // Taken off before it is deleted, because the links of the list are inside the instance
        // and the loop reads the head again.
        mAgentInsts.Remove(inst);
        GetMetaClassDescription<ChoreAgentInst>()->Delete(inst);
    }
    mAgentRemap.clear();
    // Does nothing when the playback completed above; needed for an instance that never had a
    // controller.
    Unlist();
    mpController = nullptr;
    mhChore = nullptr;
}

void ChoreInst::Unlist()
{
    if (mbListed)
        sInsts.Remove(this);
    mbListed = false;
}

// New and Delete of the description come from this table, pool blocks outside sanitizer builds, so
// an instance must be made and deleted through its description and not with plain new and delete.
MetaClassDescription* ChoreInst::DescribeMetaClass(MetaClassDescription* d)
{
    d->mLifecycle = &PlaybackLifecycle<ChoreInst>::kTable;
    return d;
}

ChoreInst* ChoreInst::AttachTo(PlaybackController& controller)
{
    auto* inst = static_cast<ChoreInst*>(GetMetaClassDescription<ChoreInst>()->New());
    // The controller owns the instance only once it is attached; after a failure it is still this
    // method's to delete.
    if (inst && !controller.AddObjData<ChoreInst>(Symbol(), inst)) {
        GetMetaClassDescription<ChoreInst>()->Delete(inst);
        return nullptr;
    }
    return inst;
}

void ChoreInst::SetChore(const Handle<Chore>& chore)
{
    mhChore = chore.GetHandleObjectInfo();
}

// The hold on the controller lasts until PlaybackCompleted, which the callback added here brings
// about. Null is stored without a callback.
void ChoreInst::SetController(PlaybackController* controller)
{
    mpController = controller;
    if (controller)
        controller->mCompletionCallbacks.Add(new Completion(this, &ChoreInst::PlaybackCompleted));
}

// The order matters: Build needs the chore for its agents and the controller to parent the
// resources' sub-controllers, so both are set first.
ChoreInst* Chore::CreatePlayback(int32_t priority, const Map<String, String>* remap,
                                 const Ptr<PlaybackController>& controller, bool quiet)
{
    // Playbacks reach their chore through its cache record.
    if (!controller || !mpHandleObjectInfo)
        return nullptr;
    ChoreInst* inst = ChoreInst::AttachTo(*controller);
    if (!inst)
        return nullptr;
    inst->SetChore(Handle<Chore>(mpHandleObjectInfo.get()));
    // Binding asks each resource for its object, so what the chore depends on is loaded before
    // Build.
    MetaOperation_LoadDependentResources(this, GetMetaClassDescription<Chore>(), nullptr, nullptr);
    inst->SetController(controller.get());
    // The two maps are not merged: a remap with a single name in it replaces the chore's whole
    // table, while an empty one counts as none.
    inst->Build(remap && !remap->empty() ? *remap : GetAgentRemapTable(), quiet);
    controller->SetName(Symbol(mName));
    controller->SetPriority(priority);
    controller->SetLength(mLength);
    if (mFlags.mFlags & eChoreEndPause)
        controller->mFlags |= PlaybackController::eEndPause;
    else
        controller->mFlags &= ~PlaybackController::eEndPause;
    return inst;
}

// The answer counts the chore agents that were skipped as well: with 5 agents of which 2 are not
// found it is still 5. It is 0 when the chore cannot be had.
int ChoreInst::Build(const Map<String, String>& remap, bool quiet)
{
    Chore* chore = GetChore();
    if (!chore)
        return 0;
    for (int i = 0; i < chore->GetAgentCount(); ++i) {
        Ptr<ChoreAgent> choreAgent = chore->GetAgent(i);
        String name = choreAgent->GetAgentName();
        // Looked up once only: with A mapped to B and B to C, chore agent A goes to B.
        auto mapped = remap.find(name);
        if (mapped != remap.end()) {
            ConsolePrintf(3, nullptr, "Remapping chore agent \"%s\" to world agent \"%s\"\n", name.c_str(),
                          mapped->second.c_str());
            name = mapped->second;
        }
        // Tested after remapping, so a remap can switch a chore agent off.
        if (name.empty() || name == kSkipName)
            continue;
        Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
        // A scene name falls back to the bottom scene's agent when nothing is found, and also when
        // the agent found has mbReferenced set. Without such a scene agent, whatever was found is
        // kept.
        if (name.find(".scene") != String::npos && (!agent || agent->mbReferenced)) {
            Ptr<Scene> bottom = Scene::GetBottomScene();
            Ptr<Agent> sceneAgent = bottom ? bottom->GetSceneAgent() : Ptr<Agent>();
            if (sceneAgent) {
                agent = sceneAgent;
                ConsolePrintf(2, nullptr, "ChoreInst::Build() - %s not found! Replacing with current scene: %s\n",
                              name.c_str(), agent->GetName().c_str());
            }
        }
        if (!agent) {
            if (!quiet)
                ConsolePrintf(0, nullptr, "%s: Chore agent \"%s\" could not be found in the world.\n",
                              chore->mName.c_str(), name.c_str());
            continue;
        }
        // The instance has its resources bound when this returns, and only then goes to the
        // agent's manager as an animation. Without a manager it stays listed but is not applied.
        ChoreAgentInst* inst = AddAgentInst(choreAgent, agent);
        AnimationManager* manager = inst ? AnimationManager::FindOrCreate(agent) : nullptr;
        if (manager) {
            manager->mpAgent = agent;
            manager->ApplyAnimation(mpController, Ptr<Animation>(inst), AnimationManager::eRouteAll);
        }
    }
    return chore->GetAgentCount();
}

ChoreAgentInst* ChoreInst::AddAgentInst(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent)
{
    Chore* chore = GetChore();
    if (!chore || !choreAgent)
        return nullptr;
    // Keyed by the name in the chore, not the remapped one, so that RemapAgentName can start from
    // chore names. If a name comes twice, the later agent replaces the earlier.
    if (agent)
        mAgentRemap[choreAgent->GetAgentName()] = agent->GetName();
    ChoreAgentInst* inst = chore->CreateAgentInst(choreAgent, agent, mpController.get());
    if (!inst)
        return nullptr;
    inst->mpChoreInst = this;
    mAgentInsts.PushBack(inst);
    if (agent && agent->GetNode())
        if (auto* mesh = agent->GetNode()->GetObjData<RenderObject_Mesh>(Symbol(), false))
            mesh->PrepareInstances();
    inst->SetController(mpController.get());
    return inst;
}

ChoreAgentInst* ChoreInst::FindAgentInst(const Agent* agent) const
{
    // A null agent finds the first instance that is bound to no world agent.
    for (ChoreAgentInst* inst = mAgentInsts.GetHead(); inst; inst = LinkedList<ChoreAgentInst, 0>::Next(inst))
        if (inst->mpAgent.get() == agent)
            return inst;
    return nullptr;
}

ChoreAgentInst* ChoreInst::FindAgentInstByName(const String& name) const
{
    for (ChoreAgentInst* inst = mAgentInsts.GetHead(); inst; inst = LinkedList<ChoreAgentInst, 0>::Next(inst))
        if (inst->mpAgent && inst->mpAgent->GetName() == name)
            return inst;
    return nullptr;
}

String ChoreInst::RemapAgentName(const String& name) const
{
    auto found = mAgentRemap.find(name);
    return found == mAgentRemap.end() ? name : found->second;
}

void ChoreInst::UpdateAll()
{
    for (ChoreInst* inst = sInsts.GetHead(); inst;) {
        // Read first, so the walk goes on even if this instance leaves the list while its agents
        // are updated.
        ChoreInst* next = List::Next(inst);
        if (inst->mpController && inst->mpController->IsActive())
            for (ChoreAgentInst* a = inst->mAgentInsts.GetHead(); a; a = LinkedList<ChoreAgentInst, 0>::Next(a))
                a->Update();
        inst = next;
    }
}

// Runs when the controller completes, and from the destructor by way of End. The chore is still
// held here, as only the destructor lets go of it.
void ChoreInst::PlaybackCompleted(PlaybackController* controller)
{
    // Taken off first: releasing the controller below may be the last hold
    // on it, and nothing of the callback is used afterwards.
    if (controller)
        DeleteBoundCallback(controller->mCompletionCallbacks, this, &ChoreInst::PlaybackCompleted);
    mpController = nullptr;
    if (Chore* chore = GetChore()) {
        ObjCacheMgr::HoldFrameRender(chore->mRenderDelay);
        if (chore->mFlags.mFlags & Chore::eChoreResetsNavCams) {
            ConsolePrintf(0, nullptr, "ChoreInst::PlaybackCompleted: \"%s\" is reseting nav cameras...\n",
                          chore->mName.c_str());
            NavigationSeam::Get().NavCamResetAll();
            ObjCacheMgr::HoldFrameRender(1);
        }
    }
    // Ends the per-frame updates; the agent instances stay until the destructor.
    Unlist();
}

// Plays a chore as a resource of another: a nested playback is attached to the parent's current
// sub-controller, and one of its chore agents is bound to the parent's agent. It works only while
// the parent has a current controller, that is, during the binding of a resource.
MetaOpResult Chore::MetaOperation_AddToChoreAgentInst(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                      void* pUserData)
{
    auto* chore = static_cast<Chore*>(pObj);
    auto* parent = static_cast<ChoreAgentInst*>(pUserData);
    if (!chore || !parent)
        return eMetaOp_Fail;
    PlaybackController* sub = parent->mpCurrentController.get();
    if (!sub)
        return eMetaOp_Fail;
    if (HandleObjectInfo* record = chore->GetHandleObjectInfo())
        sub->LockResource(record);
    ChoreInst* nested = ChoreInst::AttachTo(*sub);
    if (!nested)
        return eMetaOp_Fail;
    nested->SetChore(Handle<Chore>(chore->GetHandleObjectInfo()));
    nested->SetController(sub);

    const String& agentName = parent->mpChoreAgent ? parent->mpChoreAgent->GetAgentName() : String();
    int index = chore->FindAgent(agentName);
    // A nested chore without an agent of the parent's name may supply one called "default". With
    // neither, the nested playback stays attached but binds nothing, which counts as success.
    if (index < 0)
        index = chore->FindAgent(String("default"));
    if (index < 0)
        return eMetaOp_Succeed;
    ChoreAgentInst* child = nested->AddAgentInst(chore->GetAgent(index), parent->mpAgent);
    parent->SetChildInst(child);
    // The nested instance is played as an animation on the parent, so its values are bound under
    // the same sub-controller.
    if (ChoreAgentInst* found = nested->FindAgentInst(parent->mpAgent.get()))
        Animation::MetaOperation_PlayOnAgent(found, GetMetaClassDescription<Animation>(), nullptr, parent);
    return eMetaOp_Succeed;
}
