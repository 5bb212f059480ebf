/*
 * Plays a sound when one of an agent's feet comes down. SetAgent registers a callback for each
 * module key and then fires them all, so the settings arrive through the setters. SetFootNodes
 * makes a monitor for each foot node it finds; Update polls them, and PlayStep gives the next
 * sound that loads a playback controller of its own. The callbacks point at this object, so they
 * must leave the agent's property set before it dies.
 */
#include "procedural/footsteps/FootSteps.h"

#include "animation/controllers/PlaybackController.h"
#include "media/sound/SoundResources.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "procedural/footsteps/FootStepKeys.h"
#include "procedural/footsteps/FootStepSoundsCallback.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"

using namespace footstep_keys;

// The bases are default-constructed, not copied, and no key callbacks are registered: a copy holds
// the settings of the moment and follows later changes only after its own SetAgent.
FootSteps::FootSteps(const FootSteps& other)
    : Periodic(), KeyCallbackTarget(), mpAgent(other.mpAgent), mbUseWalkAnimator(other.mbUseWalkAnimator),
      mbPreload(other.mbPreload), mNextPosition(other.mNextPosition), mVolumeAdjust(other.mVolumeAdjust),
      mMinHeight(other.mMinHeight), mMaxHeight(other.mMaxHeight), mPlayOrder(other.mPlayOrder),
      mFootNodeNames(other.mFootNodeNames), mSounds(other.mSounds), mMonitors(other.mMonitors)
{
}

FootSteps::~FootSteps()
{
    if (Agent* agent = mpAgent.get())
        if (PropertySet* props = agent->GetAgentProps().GetObject())
            props->RemoveAllCallbacks(this);
    // Steps still sounding belong to their controllers and play on.
    for (const HandleBase& sound : mSounds)
        SoundResources::Get().CloseSound(sound);
}

void FootSteps::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<FootSteps>(agent, module);
}

FootSteps* FootSteps::Find(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<FootSteps>(Symbol(), false) : nullptr;
}

// Walks every periodic object and tests its type, so the cost grows with all of them, not just
// with the footsteps.
int FootSteps::GetCount()
{
    int count = 0;
    for (Periodic* object = Periodic::GetFirst(); object; object = Periodic::GetNext(object))
        count += dynamic_cast<FootSteps*>(object) != nullptr;
    return count;
}

void FootSteps::SetAgent(const Ptr<Agent>& agent)
{
    // Stored before the callbacks fire, because SetFootNodes looks the nodes up through it.
    mpAgent = agent;
    if (!agent)
        return;
    PropertySet* props = agent->GetAgentProps().GetObject();
    if (!props)
        return;
    props->AddKeyCallback(
        kSoundFiles, new FootStepSoundsCallback<FootSteps>(this, &FootSteps::SetSoundFiles,
                                                           SoundResources::Get().GetSoundDataHandleArrayDescription()));
    props->AddKeyCallback(kVolumeAdjust, this, &FootSteps::SetVolumeAdjust);
    props->AddKeyCallback(kMinHeight, this, &FootSteps::SetMinHeight);
    props->AddKeyCallback(kMaxHeight, this, &FootSteps::SetMaxHeight);
    props->AddKeyCallback(kUseWalkAnimator, this, &FootSteps::SetUseWalkAnimator);
    props->AddKeyCallback(kPreload, this, &FootSteps::SetPreload);
    props->AddKeyCallback(kFootNodes, this, &FootSteps::SetFootNodes);
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

// Starts all monitors afresh, each counted as planted, so a foot must rise above the upper height
// before its first step. Names without a node are passed over, so a monitor's index need not match
// its name's.
void FootSteps::SetFootNodes(const DCArray<String>& names)
{
    mMonitors.Clear();
    mFootNodeNames = names;
    Agent* agent = mpAgent.get();
    if (!agent)
        return;
    for (const String& name : mFootNodeNames) {
        Node* node = agent->FindNode(Symbol(name));
        if (!node)
            continue;
        FootStepMonitor* monitor = mMonitors.AddDefault(4);
        if (!monitor)
            return;
        monitor->SetFootNode(Ptr<Node>(node));
        monitor->mpAgent = mpAgent;
        monitor->mMinHeight = mMinHeight;
        monitor->mMaxHeight = mMaxHeight;
    }
}

// Kept for monitors made later and pushed to the present ones, so heights and foot nodes may
// arrive in either order.
void FootSteps::SetMinHeight(float height)
{
    mMinHeight = height;
    for (FootStepMonitor& monitor : mMonitors)
        monitor.mMinHeight = height;
}

void FootSteps::SetMaxHeight(float height)
{
    mMaxHeight = height;
    for (FootStepMonitor& monitor : mMonitors)
        monitor.mMaxHeight = height;
}

void FootSteps::SetSoundFiles(const DCArray<HandleBase>& sounds)
{
    mSounds = sounds;
    // Run again with the unchanged flag so that the new list is preloaded if the old one was; it
    // reads mSounds, which must be replaced first.
    SetPreload(mbPreload);
    RebuildPlayOrder();
}

void FootSteps::RebuildPlayOrder()
{
    mPlayOrder.Clear();
    for (int i = 0; i < mSounds.GetSize(); ++i)
        mPlayOrder.Add(i);
    mNextPosition = 0;
}

// Turning it off only clears the flag; nothing already loaded is released here.
void FootSteps::SetPreload(bool on)
{
    mbPreload = on;
    if (!on)
        return;
    for (const HandleBase& sound : mSounds)
        SoundResources::Get().PreloadSound(sound);
}

void FootSteps::Update()
{
    bool stepped = false;
    // CheckStep stands on the left so that it runs for every monitor. The other way round, one
    // foot's step would skip the rest and leave their latches stale. Two feet landing in one frame
    // make one sound.
    for (FootStepMonitor& monitor : mMonitors)
        stepped = monitor.CheckStep() || stepped;
    if (stepped)
        PlayStep();
}

void FootSteps::PlayStep()
{
    const int count = mPlayOrder.GetSize();
    if (count == 0)
        return;
    // The first step turns preloading on for the whole list, even when the key left it off.
    if (!mbPreload)
        SetPreload(true);
    SoundResources& sounds = SoundResources::Get();
    // In list order from where the last step left off, passing over sounds
    // that do not load; n + 1 handles at most.
    HandleBase chosen;
    for (int tries = 0; !sounds.LoadSound(chosen);) {
        if (tries > count)
            return;
        ++tries;
        // Wraps to the start of the list: with three sounds and position 2, a failed load of sound
        // 2 is followed by sound 0.
        if (mNextPosition >= count)
            RebuildPlayOrder();
        const int index = mPlayOrder[mNextPosition++];
        // An index outside the list gives an empty handle, which still uses up a try.
        chosen = index >= 0 && index < mSounds.GetSize() ? mSounds[index] : HandleBase();
    }

    // Created only once a sound has loaded, so the returns above leave no controller behind.
    PlaybackController* controller = PlaybackController::Create();
    if (!controller)
        return;
    controller->SetLength(sounds.GetSoundLength(chosen));
    controller->SetName(Symbol(chosen.GetObjectName()));
    if (!sounds.AttachSoundToController(chosen, *controller)) {
        // Nothing else here holds the controller, so it is ended on the spot when the sound cannot
        // be attached.
        controller->End();
        return;
    }
    controller->mFlags |= PlaybackController::eNoTimeSync;
    controller->SetContribution(mVolumeAdjust);
    if (Agent* agent = mpAgent.get())
        controller->SetScene(agent->GetScene());
    controller->Play();
}

void FootSteps::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kFootNodes, DCArray<String>(), true);
    // Without an array type from the sound system the key is left out; FootStepSoundsCallback
    // likewise passes nothing on when it has no type.
    if (MetaClassDescription* sounds = SoundResources::Get().GetSoundDataHandleArrayDescription())
        props.CreateKey(kSoundFiles, sounds);
    props.SetKeyValue(kVolumeAdjust, 0.9f, true);
    // The same heights a FootStepMonitor starts with; the lower must stay below the upper for the
    // latch to ignore trembling.
    props.SetKeyValue(kMinHeight, 0.05f, true);
    props.SetKeyValue(kMaxHeight, 0.075f, true);
    props.SetKeyValue(kUseWalkAnimator, true, true);
    props.SetKeyValue(kPreload, false, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eFootsteps), props);
}

MetaClassDescription* FootSteps::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sAgent;
    d->mLifecycle = &MetaLifecycle<FootSteps>::kTable;
    d->AddMember(&sAgent, "mpAgent", MetaMemberOffset(&FootSteps::mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>);
    return d;
}
