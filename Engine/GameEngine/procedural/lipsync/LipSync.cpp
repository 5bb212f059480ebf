/*
 * Turns phoneme keys set on an agent's properties into mouth movement. SetPhonemeTable picks or
 * builds a table entry, whose composite animation is applied to the agent; SetPhoneme takes an
 * idle playback of the current entry, or makes one, and moves it to the active list. Update sets
 * the contribution of active playbacks from their envelopes and hands finished ones back through
 * Retire. An entry left behind by a table change plays out its active keys before Update deletes
 * it. The priority counter is shared by all tables, which ranks a new key above those still
 * playing from an earlier one.
 */
#include "procedural/lipsync/LipSync.h"

#include <algorithm>
#include <limits>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/playback/ChoreInst.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "meta/MetaLifecycle.h"
#include "meta/UnitWeights.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

const Symbol kPhoneme("Phoneme");
const Symbol kPhonemeOverride("Phoneme Override");
const Symbol kPhonemeTable("Phoneme Table");
const Symbol kPhonemeEnable("Phoneme Enable");
const Symbol kMumbleMouth("Mumble Mouth Animation");
const Symbol kPhonemeBase("Phoneme Base Animation");

// Skeleton and mesh; not the mover.
constexpr uint32_t kCompositeRoutes = AnimationManager::eRouteSkeleton | AnimationManager::eRouteMesh;
// Value kinds as GetValueKind returns them: AddToComposite gathers plain values of the first kind
// into one compound, which it gives the second.
constexpr int kKindBone = 3;
constexpr int kKindPose = 8;

// Gives p1 at s = 0 and p2 at s = 1; p0 and p3 only shape the slopes there. With 0, 0, 1, 1 and s
// = 0.5 the result is 0.5.
float CatmullRom(float p0, float p1, float p2, float p3, float s)
{
    const float k0 = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    const float k1 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float k2 = -0.5f * p0 + 0.5f * p2;
    const float k3 = p1;
    return ((k0 * s + k1) * s + k2) * s + k3;
}

} // namespace

LipSync::TableEntry::~TableEntry()
{
    // The local pointer keeps the master alive through End after the entry has let go of it.
    if (Ptr<PlaybackController> master = mpController) {
        mpController.reset();
        master->End();
    }
    for (PlaybackList* list : {&mActive, &mIdle}) {
        while (PhonemePlayback* playback = list->GetHead()) {
            list->Remove(playback);
            if (PlaybackController* controller = playback->mpController.get())
                if (!(controller->mFlags & PlaybackController::eDriven))
                    controller->End();
            delete playback;
        }
    }
    // The mixers let go of the playbacks' controllers.
    mComposite.ClearValues();
    // The lock count is lowered before the handle is cleared, as the record is reached through the
    // handle. mbLocked ensures that only a lock this entry took is given back.
    if (mbLocked)
        if (HandleObjectInfo* record = mhTable.GetHandleObjectInfo())
            record->ModifyLockCount(-1);
    mbLocked = false;
    mhTable = Handle<PhonemeTable>();
}

LipSync::~LipSync()
{
    // The tables go first, while the agent is still set. The last call then frees the controllers
    // that ending the entries left without references.
    DestroyTables();
    SetAgent(Ptr<Agent>());
    PlaybackController::DeleteUnreferenced();
}

void LipSync::DestroyTables()
{
    mCurrentTable = nullptr;
    Map<String, TableEntry*> tables;
    // The map is emptied before the first entry is deleted, so nothing that runs during the
    // deletions can find a dying entry through mTables or mCurrentTable.
    tables.swap(mTables);
    for (auto& [name, entry] : tables)
        delete entry;
}

void LipSync::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<LipSync>(agent, module);
}

LipSync* LipSync::Find(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<LipSync>(Symbol(), false) : nullptr;
}

void LipSync::SetAgent(const Ptr<Agent>& agent)
{
    // Done before mAgent changes, because the old agent is the way to its property set. The
    // destructor passes a null agent to get just this half.
    if (Agent* old = mAgent.get())
        if (PropertySet* props = old->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    mAgent = agent;
    if (!agent)
        return;
    if (PropertySet* props = agent->GetAgentProps().GetObject()) {
        props->AddKeyCallback(kPhoneme, this, &LipSync::SetPhoneme);
        // Both keys lead to the same method, so an override is simply one more key that starts on
        // top of the others.
        props->AddKeyCallback(kPhonemeOverride, this, &LipSync::SetPhoneme);
        props->AddKeyCallback(kPhonemeTable, this, &LipSync::SetPhonemeTable);
        props->AddKeyCallback(kPhonemeEnable, this, &LipSync::SetEnabled);
        // mAgent is already set here, which SetPhonemeTable needs to apply a new table's
        // composite.
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
}

void LipSync::SetEnabled(bool enabled)
{
    if (enabled == mbEnabled)
        return;
    mbEnabled = enabled;
    // Only the masters are switched. Envelopes keep running while the mouth is off, so after
    // switching on again the shapes are where they would have been. A table made meanwhile takes
    // its contribution from mbEnabled.
    for (auto& [name, entry] : mTables)
        if (entry->mpController)
            entry->mpController->SetContribution(enabled ? 1.0f : 0.0f);
}

void LipSync::SetPhonemeTable(Handle<PhonemeTable> table)
{
    if (mCurrentTable && mCurrentTable->mhTable.GetObjectName() == table.GetObjectName())
        return;
    if (!table.GetObject()) {
        // The entries already made play out.
        mCurrentTable = nullptr;
        return;
    }
    const String name = table.GetObjectName();
    // A table left earlier may still be playing out; its entry is taken up again instead of a
    // second one being made.
    if (TableEntry** found = mTables.Find(name)) {
        mCurrentTable = *found;
        return;
    }
    TableEntry* entry = CreateTableEntry(table);
    mTables[name] = entry;
    mCurrentTable = entry;
    if (AnimationManager* manager = mAgent ? AnimationManager::FindOrCreate(mAgent) : nullptr) {
        manager->mpAgent = mAgent;
        // The composite is applied once per entry. Shapes made later join it through its mixers
        // and need no further call.
        manager->ApplyAnimation(entry->mpController, Ptr<Animation>(&entry->mComposite), kCompositeRoutes);
    }
    entry->mpController->Play();
}

LipSync::TableEntry* LipSync::CreateTableEntry(const Handle<PhonemeTable>& handle)
{
    auto* entry = new TableEntry;
    entry->mhTable = handle;
    if (HandleObjectInfo* record = handle.GetHandleObjectInfo()) {
        // Keeps the table locked for as long as the entry lives, since CreatePlayback reads it
        // again whenever a key finds no idle shape.
        record->ModifyLockCount(1);
        entry->mbLocked = true;
    }
    entry->mpController = Ptr<PlaybackController>(PlaybackController::Create());
    if (PlaybackController* master = entry->mpController.get()) {
        master->SetName(Symbol(handle.GetObjectName()));
        master->SetLength(1.0f);
        master->mFlags |= PlaybackController::eLooping;
        master->SetPriority(kMasterPriority);
        master->SetContribution(mbEnabled ? 1.0f : 0.0f);
    }
    Set<Symbol> phonemes;
    if (const PhonemeTable* table = handle.GetObject())
        table->CollectLoadablePhonemes(phonemes);
    // One playback per phoneme is made ahead, so the first key of a phoneme normally finds its
    // shape ready. This has to follow the table and master set up above, as CreatePlayback gives
    // up without them.
    for (const Symbol& phoneme : phonemes)
        if (PhonemePlayback* playback = CreatePlayback(*entry, phoneme))
            entry->mIdle.PushBack(playback);
    return entry;
}

// Builds a stopped shape and adds its values to the entry's composite; the caller puts it into a
// list. An animation is preferred to a chore. A null return comes before anything has been added
// to the composite.
LipSync::PhonemePlayback* LipSync::CreatePlayback(TableEntry& entry, Symbol phoneme)
{
    const PhonemeTable* table = entry.mhTable.GetObject();
    PlaybackController* master = entry.mpController.get();
    if (!table || !master)
        return nullptr;
    const String shapeName = table->GetAnimationName(phoneme);
    const PhonemeTable::PhonemeEntry* shape = table->FindEntry(phoneme);
    if (shapeName.empty() || !shape)
        return nullptr;
    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller)
        return nullptr;
    controller->SetName(Symbol(shapeName));
    controller->mFlags |= PlaybackController::eLooping;
    // The values enter the mixers at once, so the shape must weigh nothing until a key plays it.
    controller->SetContribution(0.0f);
    controller->SetLength(table->GetLength(phoneme));
    controller->SetPriority(master->mPriority);

    Animation* animation = nullptr;
    if (Animation* object = shape->mAnimation.mhAnim.GetObject()) {
        controller->LockResource(shape->mAnimation.mhAnim.GetHandleObjectInfo());
        animation = object;
    } else if (Chore* chore = shape->mAnimation.mhChore.GetObject()) {
        // The chore agent named like the own agent is preferred, then the one named "default".
        int index = mAgent ? chore->FindAgent(mAgent->GetName()) : -1;
        if (index < 0)
            index = chore->FindAgent(String("default"));
        if (index < 0)
            return nullptr; // the controller, unreferenced, goes with the next update
        ChoreInst* inst = ChoreInst::AttachTo(*controller);
        if (!inst)
            return nullptr;
        inst->SetChore(shape->mAnimation.mhChore);
        inst->SetController(controller.get());
        animation = inst->AddAgentInst(chore->GetAgent(index), mAgent);
    }
    if (!animation) {
        controller->End();
        return nullptr;
    }
    controller->SetParent(entry.mpController);

    auto* playback = new PhonemePlayback;
    playback->mpController = controller;
    playback->mPhoneme = phoneme;
    AddToComposite(entry, *animation, controller.get());
    return playback;
}

// Values that agree in name, type and kind share one mixer, where their controllers compete by
// priority and contribution. Plain bone values are first gathered into one pose value, so a shape
// adds a single "SkeletonPose" entry for all of its bones.
void LipSync::AddToComposite(TableEntry& entry, Animation& shape, PlaybackController* controller)
{
    SkeletonPoseCompoundValue* compound = nullptr;
    auto add = [&](AnimationValueInterfaceBase* value) {
        const int kind = value->GetValueKind();
        AnimationMixerBase* mixer =
            AnimationMixerBase::FromValue(entry.mComposite.FindValue(value->mName, value->GetValueType(), kind).get());
        // FindValue takes kind 0 for any kind.
        if (mixer && mixer->GetValueKind() != kind)
            mixer = nullptr;
        if (!mixer) {
            mixer = AnimationMixerBase::Create(value->GetValueType(), value->mName);
            if (!mixer)
                return false;
            // The mixer takes over the value's flags except the ownership one, which concerns the
            // value inside a mixer and not the mixer itself, held by the composite.
            mixer->mFlags = value->mFlags & ~AnimationMixerBase::eValueOwnedByMixer;
            mixer->mName = value->mName;
            entry.mComposite.mValues.Add(Ptr<AnimationValueInterfaceBase>(mixer));
        }
        mixer->AddValue(controller, value, GetUnitWeights(), 1);
        // Looks the entry up again to report whether the mixer really took the value; the caller
        // uses this to decide who frees the compound.
        return mixer->FindEntry(controller, value->IsAdditive()) != nullptr;
    };
    for (const Ptr<AnimationValueInterfaceBase>& held : shape.mValues) {
        AnimationValueInterfaceBase* value = held.get();
        if (!value)
            continue;
        if (value->GetValueKind() == kKindBone && !AnimationMixerBase::FromValue(value)) {
            if (!compound) {
                compound = SkeletonPoseCompoundValue::Create();
                if (!compound)
                    continue;
                compound->mName = Symbol("SkeletonPose");
                compound->SetValueKind(kKindPose);
                // Marks the compound as the mixer's to free once it has been accepted.
                compound->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
            }
            compound->AddValue(value, 1.0f);
            continue;
        }
        add(value);
    }
    // A compound no mixer took is ours to free.
    if (compound && !add(compound))
        delete compound;
}

void LipSync::SetPhoneme(PhonemeKey key)
{
    // Remembered even when there is no current table to play it.
    mCurrentKey = key;
    TableEntry* entry = mCurrentTable;
    if (!entry)
        return;
    PhonemePlayback* playback = entry->mIdle.GetHead();
    while (playback && !(playback->mPhoneme == key.mPhoneme))
        playback = PlaybackList::Next(playback);
    if (playback)
        entry->mIdle.Remove(playback);
    else
        playback = CreatePlayback(*entry, key.mPhoneme);
    if (!playback)
        return;
    playback->mpController->Play();
    entry->mActive.PushBack(playback);
    playback->mTargetContribution = key.mTargetContribution;
    playback->mFadeInTime = key.mFadeInTime;
    playback->mHoldTime = key.mHoldTime;
    playback->mFadeOutTime = key.mFadeOutTime;
    playback->mTime = 0.0f;
    // Successive keys get 11100, 11200, 11300 and so on, all above the master's 11000. At the top
    // of the range the number stops rising and later keys share it.
    playback->mpController->SetPriority(mNextPriority);
    // Endless keys that never all retire would run past the int's range.
    if (mNextPriority <= std::numeric_limits<int32_t>::max() - kPriorityStep)
        mNextPriority += kPriorityStep;
}

float LipSync::EnvelopeWeight(const PhonemePlayback& playback, float t)
{
    const float c = playback.mTargetContribution;
    const float a = playback.mFadeInTime;
    const float h = playback.mHoldTime;
    const float o = playback.mFadeOutTime;
    float s;
    float p[4];
    // A fade-in of 0 skips this branch for any time from 0 on, so there is no division by zero.
    // With a = 0.2, c = 0.8 and t = 0.1, s is 0.5 and the weight 0.4.
    if (t < a) {
        s = t / a;
        p[0] = 0.0f, p[1] = 0.0f, p[2] = c, p[3] = c;
    } else if (t < a + h) {
        s = (t - a) / h;
        // The outer points of 0 make the curve bulge during the hold: it is c at both ends but
        // 1.125 c halfway, so a target of 0.8 peaks at 0.9.
        p[0] = 0.0f, p[1] = c, p[2] = c, p[3] = 0.0f;
    } else {
        s = (t - a - h) / o;
        p[0] = c, p[1] = c, p[2] = 0.0f, p[3] = 0.0f;
    }
    // Also turns a NaN into 0.
    s = s > 0.0f ? std::min(s, 1.0f) : 0.0f;
    return CatmullRom(p[0], p[1], p[2], p[3], s);
}

// Makes the playback ready for its next key. It leaves the active list before it joins the idle
// one, as both lists use the same node link. Its values stay in the mixers, where the contribution
// of 0 silences them.
void LipSync::Retire(TableEntry& entry, PhonemePlayback* playback)
{
    entry.mActive.Remove(playback);
    PlaybackController* controller = playback->mpController.get();
    controller->Stop();
    playback->mTime = 0.0f;
    playback->mFadeInTime = 0.0f;
    playback->mHoldTime = 0.0f;
    playback->mFadeOutTime = 0.0f;
    playback->mTargetContribution = 0.0f;
    controller->SetContribution(0.0f);
    controller->SetPriority(kMasterPriority);
    entry.mIdle.PushBack(playback);
}

void LipSync::StepEnvelopes(TableEntry& entry, float delta)
{
    for (PhonemePlayback* playback = entry.mActive.GetHead(); playback;) {
        // Fetched before the step, since Retire moves the playback to the other list and changes
        // its link.
        PhonemePlayback* next = PlaybackList::Next(playback);
        const float total = playback->mFadeInTime + playback->mHoldTime + playback->mFadeOutTime;
        if (playback->mTime < total) {
            // The weight is taken at the time before the step, so a key with a fade-in starts from
            // 0 on its first update. A key whose three times add up to 0 skips this and retires at
            // once.
            playback->mpController->SetContribution(EnvelopeWeight(*playback, playback->mTime));
            playback->mTime += delta;
        }
        // Also right after the step; a NaN time retires too.
        if (!(playback->mTime < total))
            Retire(entry, playback);
        playback = next;
    }
}

void LipSync::Update()
{
    const float delta = GameEngine::GetFrameTimer().GetFrameTime();
    // All tables are stepped, not just the current one, so that keys of an earlier table fade out.
    for (auto& [name, entry] : mTables)
        StepEnvelopes(*entry, delta);
    int active = 0;
    for (auto it = mTables.begin(); it != mTables.end();) {
        TableEntry* entry = it->second;
        const int count = entry->mActive.GetCount();
        active += count;
        // The current table stays even when silent, ready for the next key; another goes once its
        // last key has retired.
        if (entry != mCurrentTable && count == 0) {
            // The map entry is erased before the object is deleted, so the map does not hold a
            // dangling pointer while the destructor runs.
            it = mTables.erase(it);
            delete entry;
        } else {
            ++it;
        }
    }
    // Restarting waits until no key plays in any table; earlier, a new key could rank below one
    // still sounding.
    if (active == 0)
        mNextPriority = kFirstPriority;
}

void LipSync::CreateModuleProps()
{
    PropertySet props;
    // The key names are the same constants SetAgent follows, so a file written here and the
    // callbacks cannot drift apart.
    props.SetKeyValue(kPhoneme, PhonemeKey::kDefault, true);
    props.SetKeyValue(kPhonemeOverride, PhonemeKey::kDefault, true);
    props.SetKeyValue(kPhonemeTable, Handle<PhonemeTable>(), true);
    props.SetKeyValue(kPhonemeEnable, true, true);
    props.SetKeyValue(kMumbleMouth, AnimOrChore(), true);
    props.SetKeyValue(kPhonemeBase, AnimOrChore(), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eLipSync), props);
}

MetaClassDescription* LipSync::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    // The agent and the table entry are pointers, described as such.
    static const MetaMemberRow kRows[3] = {
        {"mAgent", MetaMemberOffset(&LipSync::mAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mCurrentTable", MetaMemberOffset(&LipSync::mCurrentTable), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mCurrentKey", MetaMemberOffset(&LipSync::mCurrentKey), 0, &GetMetaClassDescription<PhonemeKey>},
    };
    d->mLifecycle = &MetaLifecycle<LipSync>::kTable;
    d->AddMembers(sMembers, kRows);
    return d;
}
