#include "dlg/choices/DlgChoiceRegister.h"

#include <memory>
#include <vector>

#include "containers/Set.h"
#include "core/memory/SpareBlocks.h"
#include "dlg/choices/DlgChoiceInstance.h"
#include "dlg/choices/DlgNodeInstanceChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/runtime/DlgInstances.h"
#include "meta/ContainerDescriptions.h"
#include "propertyset/PropertySet.h"

namespace DlgChoiceRegister {
namespace {

constexpr Symbol kJumpToNodeId("jump to node id");
constexpr Symbol kJumpToNodeDlg("jump to node dlg");
constexpr Symbol kPendingNodesPostJump("pending nodes post jump");

// The blocks of nodes' choice arrays withdrawn, taken by the next node's
// array: a choices node that runs again files its choices without the heap.
using SpareChoiceBlocks = SpareBlocks<Ptr<DlgChoiceInstance>, 16>;

// The register as it is; null when absent (nothing made).
PropertySet* FindRegister(DlgContext* context, Symbol registerKey)
{
    PropertySet* state = context ? context->GetRuntimeStateProps() : nullptr;
    return state ? state->GetKeyValuePtr<PropertySet>(registerKey, true) : nullptr;
}

std::vector<Symbol> KeysOf(PropertySet& choices)
{
    Set<Symbol> keys;
    choices.GetKeys(keys, true);
    return std::vector<Symbol>(keys.begin(), keys.end());
}

// The same into `out`: a register without parents is walked in place, so a
// warm buffer takes the keys without allocating.
void KeysOf(PropertySet& choices, std::vector<Symbol>& out)
{
    out.clear();
    if (!choices.mParentList.empty()) {
        out = KeysOf(choices);
        return;
    }
    for (const PropertySet::KeyInfo& key : choices.mKeyMap)
        out.push_back(key.mKeyName);
}

// The buffers of the selection step and of the register walks, one set per
// nesting level (a condition may run a script that steps again), kept from
// frame to frame so that a walk over waiting choices allocates nothing once
// warm.
struct SelectionScratch {
    std::vector<Symbol> mKeys;
    std::vector<Ptr<DlgChoiceInstance>> mWaiting;
    std::vector<Symbol> mWithdraw;
};

class ScratchLevel {
public:
    ScratchLevel()
    {
        static std::vector<std::unique_ptr<SelectionScratch>> sLevels;
        if (size_t(sDepth) == sLevels.size())
            sLevels.push_back(std::make_unique<SelectionScratch>());
        mpScratch = sLevels[size_t(sDepth)].get();
        ++sDepth;
    }
    ~ScratchLevel()
    {
        // Let go of the choices now: the buffers outlive the step.
        mpScratch->mWaiting.clear();
        --sDepth;
    }
    ScratchLevel(const ScratchLevel&) = delete;
    ScratchLevel& operator=(const ScratchLevel&) = delete;
    SelectionScratch& operator*() const { return *mpScratch; }

private:
    static inline int sDepth = 0;
    SelectionScratch* mpScratch;
};

// A child of the node around the choice (a pre- or post-choice) that leads
// somewhere and is visible to the dialog instance: visited and marked, and
// its chain's start answered; the null id otherwise.
DlgObjID AroundChoice(DlgInstance& instance, DlgChoiceInstance& choice, DlgNodeChoices& node, DlgChild* around)
{
    if (!around || around->mLink.GetID().IsNull())
        return DlgObjID::GetNullID();
    const Ptr<DlgNodeInstance> temporary = node.CreateInstance(Ptr<DlgContext>(&instance), choice.GetDlgHandle());
    const Ptr<DlgChildInstance> child =
        temporary ? temporary->CreateChildInstance(around->GetID()) : Ptr<DlgChildInstance>();
    if (!child || !child->Evaluate(around, *child))
        return DlgObjID::GetNullID();
    child->VisitNow();
    child->MarkExecuted(around, instance);
    return around->mLink.GetID();
}

} // namespace

PropertySet* GetInstanceChoiceSet(DlgContext* context, Symbol registerKey)
{
    PropertySet* state = context ? context->GetRuntimeStateProps() : nullptr;
    if (!state)
        return nullptr;
    // One lookup once the register is there: the frame asks for it per run.
    if (PropertySet* found = state->GetKeyValuePtr<PropertySet>(registerKey, true))
        return found;
    state->SetKeyValue(registerKey, PropertySet(), true);
    return state->GetKeyValuePtr<PropertySet>(registerKey, true);
}

ChoiceArray* GetNodeChoiceArray(PropertySet& choices, Symbol nodeKey)
{
    if (ChoiceArray* found = choices.GetKeyValuePtr<ChoiceArray>(nodeKey, true))
        return found;
    choices.SetKeyValue(nodeKey, ChoiceArray(), true);
    ChoiceArray* made = choices.GetKeyValuePtr<ChoiceArray>(nodeKey, true);
    if (made)
        SpareChoiceBlocks::Take(made->mpStorage, made->mCapacity);
    return made;
}

void AddActiveChoice(const Ptr<DlgChoiceInstance>& choice, Symbol registerKey)
{
    const Ptr<DlgNodeInstanceChoices> owner = choice ? choice->GetOwner() : Ptr<DlgNodeInstanceChoices>();
    PropertySet* choices = owner ? GetInstanceChoiceSet(owner.get(), registerKey) : nullptr;
    DlgNode* node = owner ? owner->GetNode().get() : nullptr;
    if (!choices || !node)
        return;
    if (ChoiceArray* array = GetNodeChoiceArray(*choices, node->GetID().mID))
        array->Add(choice, 10);
}

void RemoveNodeChoices(PropertySet* choices, Symbol nodeKey)
{
    if (!choices || !choices->ExistKey(nodeKey, true))
        return;
    if (ChoiceArray* array = choices->GetKeyValuePtr<ChoiceArray>(nodeKey, true)) {
        array->Clear();
        // Letting go of a choice may have filed another meanwhile.
        if (array->IsEmpty())
            SpareChoiceBlocks::Keep(array->mpStorage, array->mCapacity);
    }
    choices->RemoveKey(nodeKey);
}

void RemoveNodeChoicesFromRegister(DlgContext* context, Symbol nodeKey, Symbol registerKey)
{
    PropertySet* choices = GetInstanceChoiceSet(context, registerKey);
    if (choices && choices->ExistKey(nodeKey, true))
        RemoveNodeChoices(choices, nodeKey);
}

void RemoveAllChoices(DlgContext* context, Symbol registerKey)
{
    PropertySet* choices = FindRegister(context, registerKey);
    if (!choices)
        return;
    // A level of its own: letting go of a choice may run code that steps.
    const ScratchLevel level;
    std::vector<Symbol>& keys = (*level).mKeys;
    KeysOf(*choices, keys);
    for (const Symbol& key : keys)
        RemoveNodeChoices(choices, key);
    if (PropertySet* state = context->GetRuntimeStateProps())
        state->RemoveKey(registerKey);
}

void ClearDialogChoices(DlgContext* context)
{
    RemoveAllChoices(context, kActive);
    RemoveAllChoices(context, kPending);
}

void CancelAllChoices(DlgContext* context)
{
    if (PropertySet* active = FindRegister(context, kActive))
        active->Clear();
    if (PropertySet* pending = FindRegister(context, kPending))
        pending->Clear();
    CallChoicesChanged(context ? context->miUniqueID : UID::InvalidID());
}

void CollectChoices(DlgContext* context, ChoiceArray& out)
{
    out.Clear();
    PropertySet* choices = FindRegister(context, kActive);
    if (!choices)
        return;
    const ScratchLevel level;
    std::vector<Symbol>& keys = (*level).mKeys;
    KeysOf(*choices, keys);
    for (const Symbol& key : keys)
        if (const ChoiceArray* array = choices->GetKeyValuePtr<ChoiceArray>(key, true))
            for (int i = 0; i < array->GetSize(); ++i)
                out.Add((*array)[i]);
}

void UpdateInstanceChoices(DlgInstance& instance)
{
    PropertySet* active = GetInstanceChoiceSet(&instance, kActive);
    PropertySet* pending = GetInstanceChoiceSet(&instance, kPending);
    if (!active || !pending)
        return;
    // Held: evaluating conditions and visiting run code that may end the
    // run and its registers.
    const Ptr<DlgInstance> held(&instance);
    const ScratchLevel level;
    SelectionScratch& scratch = *level;
    std::vector<Symbol>& withdraw = scratch.mWithdraw;
    withdraw.clear();
    KeysOf(*active, scratch.mKeys);
    for (const Symbol& key : scratch.mKeys) {
        // A copy: the array may change under the walk.
        std::vector<Ptr<DlgChoiceInstance>>& waiting = scratch.mWaiting;
        waiting.clear();
        // Found again for each node: a condition or a visit before this one
        // may have ended the run, and its registers with it.
        PropertySet* current = FindRegister(&instance, kActive);
        if (const ChoiceArray* array = current ? current->GetKeyValuePtr<ChoiceArray>(key, true) : nullptr)
            for (int i = 0; i < array->GetSize(); ++i)
                waiting.push_back((*array)[i]);
        for (const Ptr<DlgChoiceInstance>& choice : waiting) {
            if (!choice || !choice->DlgConditionSetInstance::Evaluate(Ptr<DlgContext>(&instance)))
                continue;
            withdraw.push_back(key);
            DlgChoice* taken = choice->GetChoiceObject();
            if (!taken)
                continue;
            choice->VisitNow();
            choice->MarkExecuted(taken, instance);
            DlgTransitionQueue* queue = instance.GetTransitionQueue();
            if (!queue)
                continue;
            const DlgObjID choiceStart = taken->mLink.GetID();
            const Handle<Dlg> dlg = choice->GetDlgHandle();
            DlgObjID target = choiceStart;
            DCArray<DlgObjIDAndDlg> after;
            if (DlgNodeChoices* node = choice->GetChoicesNode()) {
                const DlgObjID pre = AroundChoice(instance, *choice, *node, node->GetPreChoice());
                if (!pre.IsNull()) {
                    target = pre;
                    after.Add(DlgObjIDAndDlg{choiceStart, dlg});
                }
                // The pre-choice's walk may have changed the graph.
                node = choice->GetChoicesNode();
                const DlgObjID post =
                    node ? AroundChoice(instance, *choice, *node, node->GetPostChoice()) : DlgObjID::GetNullID();
                if (!post.IsNull())
                    after.Add(DlgObjIDAndDlg{post, dlg});
            }
            // Queued once the chains are known: the walks above may queue
            // and clear transitions of their own.
            DlgTransition& jump = queue->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority);
            jump.mPayload.SetKeyValue(kJumpToNodeId, target, true);
            jump.mPayload.SetKeyValue(kJumpToNodeDlg, dlg, true);
            if (after.GetSize() > 0)
                jump.mPayload.SetKeyValue(kPendingNodesPostJump, after, true);
        }
    }
    // The registers as they are now (gone when the run ended meanwhile).
    for (const Symbol& key : withdraw) {
        RemoveNodeChoices(FindRegister(&instance, kActive), key);
        RemoveNodeChoices(FindRegister(&instance, kPending), key);
    }
}

Callbacks& GetChoicesAvailableCallbacks()
{
    static Callbacks sCallbacks;
    return sCallbacks;
}

Callbacks& GetChoicesChangedCallbacks()
{
    static Callbacks sCallbacks;
    return sCallbacks;
}

void CallChoicesAvailable(int instanceId)
{
    GetChoicesAvailableCallbacks().Call(&instanceId, GetMetaClassDescription<int>());
}

void CallChoicesChanged(int instanceId)
{
    GetChoicesChangedCallbacks().Call(&instanceId, GetMetaClassDescription<int>());
}

void ClearCallbacks()
{
    GetChoicesAvailableCallbacks().Clear();
    GetChoicesChangedCallbacks().Clear();
}

} // namespace DlgChoiceRegister

void DlgInstance::CollectChoices(DCArray<Ptr<DlgChoiceInstance>>& out)
{
    DlgChoiceRegister::CollectChoices(this, out);
}
