/*
 * Turns the phoneme track of a spoken line into a chore and plays it under the line's controller.
 * AddVoiceLine makes one record per controller, and the record's SwitchTable finds or starts the
 * chore for the current table, going through PlayPhonemeChore to BuildPhonemeChore, which reuses
 * chores from the resource cache. SetAgent listens to the agent's table property, and a change
 * there reaches the playing records through SetPhonemeTable. When a line completes, its record
 * only releases what it holds; Update erases the record later and also advances the fades.
 */
#include "procedural/lipsync2/LipSync2.h"

#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/BoundCallbacks.h"
#include "animation/playback/ChoreInst.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaStream.h"
#include "procedural/lipsync2/PhonemeChoreCurves.h"
#include "propertyset/CountedMethod1.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

const Symbol kPhoneme("Phoneme");
const Symbol kPhonemeTable("Phoneme Table");
const Symbol kDefaultPhoneme("Default");
const Symbol kEnable("Enable LipSync 2.0");
const Symbol kContribution("contribution");
// Which pair a built chore belongs to: its name alone may be shared (R12).
const Symbol kBuiltFromAnimation("LipSync2 Animation");
const Symbol kBuiltFromTable("LipSync2 Phoneme Table");
constexpr const char* kPrefsFolder = "Properties\\Preferences\\";

using LineCompletion = Method1<LipSync2::PhonemeAnimationData, PlaybackController, Ptr<LipSync2::PhonemeAnimationData>>;

// Writes the four corners of a weight curve into the resource's "contribution" value. The arrays
// run in parallel: the i-th time, value and tangent mode make one sample. A resource without a
// keyframed float under that name is left as it is.
void AddCurveSamples(ChoreResource& resource, const float (&times)[4], const float (&values)[4], const int (&modes)[4])
{
    Ptr<AnimationValueInterfaceBase> value = resource.FindValue(kContribution, GetMetaClassDescription<float>());
    KeyframedValue<float>* curve = KeyframedValue<float>::FromValue(value.get());
    if (!curve)
        return;
    for (int i = 0; i < 4; ++i)
        phoneme_chore::AddSample(*curve, times[i], values[i], modes[i]);
}

// The cache name joins two names without a separator, so animation "ab" with table "c" and
// animation "a" with table "bc" both give "abc.chore". The two names stored in the editor
// properties tell them apart, and a chore lacking either property does not match.
bool BuiltFrom(Chore& chore, const String& animation, const String& table)
{
    String builtAnimation;
    String builtTable;
    return chore.mEditorProps.GetKeyValue(kBuiltFromAnimation, builtAnimation, 0) &&
           chore.mEditorProps.GetKeyValue(kBuiltFromTable, builtTable, 0) && builtAnimation == animation &&
           builtTable == table;
}

// Every shape the table names, loaded; false when one does not load.
bool LoadTableShapes(const PhonemeTable& table)
{
    bool all = true;
    // Entries without a shape are passed over and do not count as failures. The loop goes on after
    // a failure, so the remaining shapes still get loaded.
    for (const auto& [phoneme, entry] : table.mAnimations)
        if (!entry.mAnimation.GetName().empty() && !entry.mAnimation.Load())
            all = false;
    return all;
}

} // namespace

// ---- the record of one voice line

void LipSync2::PhonemeAnimationData::SetController(const Ptr<Agent>& agent, const Handle<Animation>& lipSync,
                                                   const Ptr<PlaybackController>& voice)
{
    // The callback must come off the previous controller before the new one is taken. Otherwise
    // the end of the old line would release the record while it serves the new one.
    if (mpVoiceController) {
        DeleteBoundCallback(mpVoiceController->mCompletionCallbacks, this, &PhonemeAnimationData::OnLineCompleted);
        mpVoiceController.reset();
    }
    mpVoiceController = voice;
    if (voice)
        voice->mCompletionCallbacks.Add(
            new LineCompletion(Ptr<PhonemeAnimationData>(this), &PhonemeAnimationData::OnLineCompleted));
    if (!mpAgent) {
        mpAgent = agent;
        mhLipSyncAnimation = lipSync;
    }
}

void LipSync2::PhonemeAnimationData::Release()
{
    // The map is emptied before the controllers are touched, so a nested or repeated Release finds
    // no chores left to end. The destructor relies on this too, since it calls Release again on
    // records that have already ended.
    std::map<String, TableChore> chores;
    chores.swap(mPhonemeChores);
    for (auto& [name, chore] : chores)
        if (PlaybackController* controller = chore.mpController.get())
            controller->RemoveObjData<ChoreInst>(Symbol());
    // The local Ptr holds the controller while its callback is removed. The member is cleared
    // first, and an empty mpVoiceController is the mark by which Update and AddVoiceLine know that
    // the line has ended.
    if (Ptr<PlaybackController> voice = mpVoiceController) {
        mpVoiceController.reset();
        DeleteBoundCallback(voice->mCompletionCallbacks, this, &PhonemeAnimationData::OnLineCompleted);
    }
}

void LipSync2::PhonemeAnimationData::SwitchTable(const Handle<PhonemeTable>& from, const Handle<PhonemeTable>& to)
{
    if (!mpVoiceController)
        return;
    bool fadingOut = false;
    // An empty `from` means a line that has just begun: nothing fades out, and the new chore keeps
    // its full starting weight.
    if (from.GetHandleObjectInfo()) {
        auto old = mPhonemeChores.find(from.GetObjectName());
        if (old != mPhonemeChores.end())
            if (PlaybackController* controller = old->second.mpController.get()) {
                // The fade starts from the present contribution, so a switch in the middle of
                // another fade does not jump. The chore stays in the map at weight 0, where a
                // later switch back finds it and fades it in again without a rebuild.
                controller->FadeTo(kTableFadeTime, controller->mContribution, 0.0f, true,
                                   PlaybackController::eFadeEased);
                fadingOut = true;
            }
    }
    if (!to.GetHandleObjectInfo())
        return;
    auto now = mPhonemeChores.find(to.GetObjectName());
    if (now == mPhonemeChores.end()) {
        PlayPhonemeChore(to);
        // Looked up again because PlayPhonemeChore adds an entry only when playback was really
        // created.
        now = mPhonemeChores.find(to.GetObjectName());
        // A new chore would start at full weight: against a chore fading
        // out it fades in from nothing instead.
        if (fadingOut && now != mPhonemeChores.end() && now->second.mpController)
            now->second.mpController->SetContribution(0.0f);
    }
    // Serves both a chore found in the map and one just made. One made while another fades out
    // climbs from 0 to 1 over kTableFadeTime; one made with nothing to replace is already at 1 and
    // stays there.
    if (now != mPhonemeChores.end())
        if (PlaybackController* controller = now->second.mpController.get())
            controller->FadeTo(kTableFadeTime, controller->mContribution, 1.0f, true, PlaybackController::eFadeEased);
}

void LipSync2::PhonemeAnimationData::PlayPhonemeChore(const Handle<PhonemeTable>& table)
{
    if (!table.GetObject() || !mpVoiceController)
        return;
    Handle<Chore> handle = BuildPhonemeChore(table);
    Chore* chore = handle.GetObject();
    if (!chore)
        return;
    // The built chore names its agent "default" and not a character, so one cached chore can serve
    // different agents. The remap supplies the real agent's name for this playback.
    Map<String, String> remap;
    remap[String("default")] = mpAgent ? mpAgent->GetName() : String();
    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller)
        return;
    // The controller is tied to the voice and set to its time before the chore is played on it, so
    // a chore started in the middle of a line joins at the line's current position.
    controller->SetParent(mpVoiceController);
    controller->SyncTimeToParent();
    if (!chore->CreatePlayback(kChorePriority, &remap, controller, false))
        return; // the controller, held by nobody, goes with the next update
    // Stored only after playback succeeded. The key is the table's resource name, the same one
    // SwitchTable searches by.
    mPhonemeChores[table.GetObjectName()] = TableChore{table, controller};
}

// Returns the cached chore when it was built from the same pair, else builds one and adds it to
// the cache. The result is an empty handle when there is no cache, no phoneme track, no keys or no
// table, and PlayPhonemeChore then plays nothing.
Handle<Chore> LipSync2::PhonemeAnimationData::BuildPhonemeChore(const Handle<PhonemeTable>& tableHandle)
{
    const String name = GetPhonemeChoreName(mhLipSyncAnimation, tableHandle);
    const String animationName = mhLipSyncAnimation.GetObjectName();
    const String tableName = tableHandle.GetObjectName();
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return Handle<Chore>();
    if (HandleObjectInfo* cached = cache->FindObject(name)) {
        Handle<Chore> found(cached);
        if (Chore* chore = found.GetObject(); chore && BuiltFrom(*chore, animationName, tableName))
            return found;
        // Another pair's chore (or something else) holds the name: it keeps
        // its record under another name, so what plays it plays on.
        static uint32_t sDisplaced = 0;
        cache->RenameObject(name, name + ("~" + std::to_string(++sDisplaced)).c_str());
    }

    Animation* animation = mhLipSyncAnimation.GetObject();
    Ptr<AnimationValueInterfaceBase> track =
        animation ? animation->FindValue(kPhoneme, GetMetaClassDescription<PhonemeKey>()) : nullptr;
    // With null buffers GetKeys only reports the number of keys; the second call below fills
    // arrays of that size.
    const int count = track ? track->GetKeys(nullptr, nullptr, nullptr) : 0;
    if (count <= 0)
        return Handle<Chore>();
    const PhonemeTable* table = tableHandle.GetObject();
    if (!table)
        return Handle<Chore>();
    // A shape that fails to load is reported but does not stop the build, so the line still gets
    // its other mouth shapes.
    if (!LoadTableShapes(*table))
        ConsolePrintf(0, nullptr, "\"%s\": Failed to load all dependant resources.\n", tableName.c_str());

    std::vector<float> times(size_t(count), 0.0f);
    std::vector<PhonemeKey> keys(static_cast<size_t>(count));
    track->GetKeys(times.data(), nullptr, keys.data());

    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    if (!chore)
        return Handle<Chore>();
    chore->mName = name;
    // Both names are what BuiltFrom compares on a later cache hit. Without them this chore would
    // be renamed aside and built again for each new playback.
    chore->mEditorProps.SetKeyValue(kBuiltFromAnimation, animationName, true);
    chore->mEditorProps.SetKeyValue(kBuiltFromTable, tableName, true);
    const int agentIndex = chore->AddAgent(String("default"));
    Ptr<ChoreAgent> agent = chore->GetAgent(agentIndex);

    const float length = mpVoiceController ? mpVoiceController->GetLength() : 0.0f;
    int32_t rank = 1;
    float last = 0.0f;
    float holdEnd = 0.0f;
    for (int i = 0; i < count; ++i) {
        const PhonemeKey& key = keys[size_t(i)];
        const float t = times[size_t(i)];
        // Keys for "Default" get no resource of their own. The resting shape is added once after
        // the loop, beneath the others.
        if (key.mPhoneme == kDefaultPhoneme)
            continue;
        // Later keys get a higher priority, and keys at the same time share one. Keys at 0, 0, 0.3
        // and 0.5 get ranks 1, 1, 2 and 3: a key at time 0 is not later than the starting `last`,
        // so it stays at 1.
        if (t > last) {
            ++rank;
            last = t;
        }
        const int index = chore->CreateResource(table->GetAnimationName(key.mPhoneme), 0);
        Ptr<ChoreResource> resource = chore->GetResource(index);
        agent->AddResourceIndex(index);
        resource->SetPriority(rank);
        const float a = key.mFadeInTime;
        const float h = key.mHoldTime;
        const float o = key.mFadeOutTime;
        float k = 1.0f;
        // Squeezes a key that would run past the end of the voice, keeping its proportions. With
        // length 2.0, t 1.8, fade-in 0.1, hold 0.2 and fade-out 0.1, the key would end at 2.2, so
        // k is 0.2 / 0.4 = 0.5 and the corners fall at 1.8, 1.85, 1.95 and 2.0. The test for a
        // zero sum keeps the division from being by zero.
        if (length < t + (a + h + o) && a + h + o != 0.0f)
            k = (length - t) / (a + h + o);
        const float c = key.mTargetContribution;
        // The weight rises from 0 to the key's target contribution, holds there and falls back to
        // 0.
        AddCurveSamples(*resource, {t, t + a * k, t + (a + h) * k, t + (a + h + o) * k}, {0.0f, c, c, 0.0f},
                        {eTangentFlat, eTangentSmooth, eTangentSmooth, eTangentFlat});
        // Overwritten by each key, so after the loop it is the end of the last key's hold, without
        // its fade-out.
        holdEnd = t + (a + h) * k;
    }
    chore->SetLength(length);

    // The resting shape has priority 0, below the ranks given above, which start at 1.
    const int index = chore->CreateResource(table->GetAnimationName(kDefaultPhoneme), 0);
    Ptr<ChoreResource> resource = chore->GetResource(index);
    resource->SetPriority(0);
    // The resting shape eases in over the first kDefaultEdge seconds and is gone when the last
    // hold ends. With holdEnd 1.95 the corners are 0, 0.25, 1.7 and 1.95.
    AddCurveSamples(*resource, {0.0f, kDefaultEdge, holdEnd - kDefaultEdge, holdEnd}, {0.0f, 1.0f, 1.0f, 0.0f},
                    {eTangentFlat, eTangentFlat, eTangentFlat, eTangentFlat});
    agent->AddResourceIndex(index);

    // Adding the chore under `name` is what lets the next line with the same animation and table
    // find it.
    return Handle<Chore>(cache->AddObject(name, chore));
}

// ---- the module

LipSync2::~LipSync2()
{
    // The property set can outlive this object, so its callbacks into the module have to be
    // removed here.
    if (Agent* agent = mpAgent.get())
        if (PropertySet* props = agent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    for (auto& [controller, record] : mAnimationData)
        record.Release();
    mAnimationData.clear();
    mhPhonemeTable = Handle<PhonemeTable>();
    mpAgent.reset();
}

void LipSync2::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<LipSync2>(agent, module);
}

LipSync2* LipSync2::Find(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<LipSync2>(Symbol(), false) : nullptr;
}

void LipSync2::AddVoiceLineToAgent(const Agent& agent, const Handle<Animation>& lipSync,
                                   const Ptr<PlaybackController>& voice)
{
    // An agent without a node or without this module gets no phoneme chore; the line is ignored
    // here without a message.
    if (LipSync2* module = Find(agent))
        module->AddVoiceLine(lipSync, voice);
}

void LipSync2::SetAgent(const Ptr<Agent>& agent)
{
    // The old agent's properties must let go of this module first, or their table changes would
    // still arrive after the switch.
    if (Agent* old = mpAgent.get())
        if (PropertySet* props = old->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    mpAgent = agent;
    if (!agent)
        return;
    if (PropertySet* props = agent->GetAgentProps().GetObject()) {
        props->AddKeyCallback(kPhonemeTable, this, &LipSync2::SetPhonemeTable);
        // Delivers the present property values at once, so a table set before the module was
        // attached is picked up. It must follow AddKeyCallback, which registers the callback to be
        // called.
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
}

void LipSync2::SetPhonemeTable(Handle<PhonemeTable> table)
{
    // A table that cannot be had leaves the current one in use, so a playing mouth does not stop.
    if (!table.GetObject())
        return;
    // Without this check, setting the same table again would send its own chore through a fade out
    // and back in.
    if (mhPhonemeTable.GetHandleObjectInfo() == table.GetHandleObjectInfo())
        return;
    // Runs before mhPhonemeTable is replaced, because the records need the old table to know which
    // chore to fade out.
    for (auto& [controller, record] : mAnimationData)
        record.SwitchTable(mhPhonemeTable, table);
    mhPhonemeTable = table;
}

void LipSync2::AddVoiceLine(const Handle<Animation>& lipSync, const Ptr<PlaybackController>& voice)
{
    if (!lipSync.GetObject() || !voice)
        return;
    // A record whose line has ended waits for the next update to go; a new
    // controller made at its old controller's address starts afresh.
    auto found = mAnimationData.find(voice.get());
    if (found != mAnimationData.end() && !found->second.mpVoiceController)
        mAnimationData.erase(found);
    // The callback set up in SetController refers to the record by address. std::map keeps its
    // elements in place as others come and go, which a vector would not.
    PhonemeAnimationData& record = mAnimationData[voice.get()];
    record.SetController(mpAgent, lipSync, voice);
    // Must follow SetController, since SwitchTable does nothing without a voice controller. If the
    // module has no table yet, the line plays without a phoneme chore until SetPhonemeTable brings
    // one to all records.
    record.SwitchTable(Handle<PhonemeTable>(), mhPhonemeTable);
}

void LipSync2::Update()
{
    const float delta = GameEngine::GetFrameTimer().GetFrameTime();
    for (auto it = mAnimationData.begin(); it != mAnimationData.end();) {
        PhonemeAnimationData& record = it->second;
        // Ended records are erased here and not in OnLineCompleted, which runs as a member of the
        // record itself. erase returns the next element, so the loop must not advance again.
        if (!record.mpVoiceController) {
            it = mAnimationData.erase(it);
            continue;
        }
        // Only chores in the middle of a fade need work, and each moves on by this frame's time.
        for (auto& [name, chore] : record.mPhonemeChores)
            if (PlaybackController* controller = chore.mpController.get())
                if (controller->mFlags & PlaybackController::eFading)
                    phoneme_chore::UpdateFade(*controller, controller->mSampleTime, delta);
        ++it;
    }
}

String LipSync2::GetPhonemeChoreName(const Handle<Animation>& lipSync, const Handle<PhonemeTable>& table)
{
    return lipSync.GetObjectName() + table.GetObjectName() + ".chore";
}

// ---- the switch

void LipSync2::InstallPrefsCallbacks()
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs)
        return;
    // A restart installs again: one callback only.
    Function1<bool> probe(&LipSync2::SetEnabled);
    while (prefs->RemoveKeyCallback(kEnable, &probe)) {
    }
    prefs->AddKeyCallback(kEnable, &LipSync2::SetEnabled);
    bool enabled = false;
    prefs->GetKeyValue(kEnable, enabled, 1);
    // The callback reports later changes, so the present value is applied by hand. A preference
    // that is missing leaves `enabled` at false.
    SetEnabled(enabled);
}

bool LipSync2::CreatePrefs()
{
    FileSysBase* root = FileSysBase::GetRoot();
    if (!root)
        return false;
    root->SetFileWritable(kPrefsFile, 1);
    const String folder = root->GetLocationPath(FileSysBase::eGameDataLocation) + kPrefsFolder;
    if (!root->FindDirectoryByPath(folder))
        root->CreateDirectory(folder);
    PropertySet props;
    props.SetKeyValue(kEnable, false, true);
    // The result is kept in a variable so that the file's writable state is set again below even
    // when the write failed.
    const bool written =
        MetaStream::WriteObjectFile(folder + kPrefsFile, &props, GetMetaClassDescription<PropertySet>());
    root->SetFileWritable(kPrefsFile, 2);
    return written;
}

MetaClassDescription* LipSync2::DescribeMetaClass(MetaClassDescription* d)
{
    // Only the agent and the table are described to the meta system; the records of playing lines
    // are not among the members.
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mpAgent", MetaMemberOffset(&LipSync2::mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mhPhonemeTable", MetaMemberOffset(&LipSync2::mhPhonemeTable), 0,
         &GetMetaClassDescription<Handle<PhonemeTable>>},
    };
    d->mLifecycle = &MetaLifecycle<LipSync2>::kTable;
    d->AddMembers(sMembers, kRows);
    return d;
}
