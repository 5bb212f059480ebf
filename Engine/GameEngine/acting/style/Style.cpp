/*
 * Turns an agent's style keys into requests to the mood idle run time in ActingPaletteClass.
 * SetAgent registers the key callbacks; without persistent behaviour the slot callbacks come from
 * AddAnimatedKey when a chore claims a key and go in RemoveController. An idle value ends in
 * ProcessIdleVal, which joins it with the stored guide name and asks for a file or for a mood of
 * the guide. The base idle runs apart from the slots and follows "Style Idles On" alone. Slots run
 * from 1 to 5 and index the arrays as slot - 1, unchecked.
 */
#include "acting/style/Style.h"

#include "acting/ActingConsole.h"
#include "acting/guides/StyleGuide.h"
#include "acting/idles/MoodIdlePreferences.h"
#include "acting/idles/PaletteClassStatus.h"
#include "acting/idles/StyleIdleManualControl.h"
#include "acting/style/StyleIdleValue.h"
#include "acting/style/StyleKeys.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/HandleLock.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "shell/seams/DialogSeam.h"

namespace {

bool sPersistent = false;

int CurrentRunId()
{
    return DialogSeam::Get().GetCurrentDialogInstanceId();
}

} // namespace

void Style::SetIdleUsePersistentBehavior(bool on)
{
    sPersistent = on;
}

// Turning manual control off leaves persistent behaviour as it is; that takes its own call.
void Style::SetIdleManualControl(bool on)
{
    SetStyleIdleManualControl(on);
    if (on)
        sPersistent = true;
}

bool Style::IsIdleUsePersistentBehavior()
{
    return sPersistent;
}

void Style::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Style>(agent, module);
}

Style* Style::GetStyle(const Agent& agent)
{
    Node* node = agent.GetNode();
    return node ? node->GetObjData<Style>(Symbol(), false) : nullptr;
}

// Null until SetAgent has stored an agent, and when the agent's props have no object, so the
// callers test it.
PropertySet* Style::Props() const
{
    return mpAgent ? mpAgent->GetAgentProps().GetObject() : nullptr;
}

void Style::SetAgent(const Ptr<Agent>& agent)
{
    // Stored before Props() is called, since that reads mpAgent.
    mpAgent = agent;
    // A copy for this agent's lifetime: AddAnimatedKey and RemoveController must see the same
    // answer, or a slot callback would be added and not removed.
    mPersistent = sPersistent;
    PropertySet* props = Props();
    if (!props)
        return;
    props->AddKeyCallback(Symbol(StyleKeys::kIdlesOn), this, &Style::OnIdlesOn);
    if (!mPersistent)
        return;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        AddSlotCallback(slot, true);
        AddSlotCallback(slot, false);
    }
    // Written out one by one because the template argument must be a compile-time constant, which
    // a loop index is not.
    props->AddKeyCallback(StyleKeys::UserIdleKey(1), this, &Style::OnUserIdle<1>);
    props->AddKeyCallback(StyleKeys::UserIdleKey(2), this, &Style::OnUserIdle<2>);
    props->AddKeyCallback(StyleKeys::UserIdleKey(3), this, &Style::OnUserIdle<3>);
    props->AddKeyCallback(StyleKeys::UserIdleKey(4), this, &Style::OnUserIdle<4>);
    props->AddKeyCallback(StyleKeys::UserIdleKey(5), this, &Style::OnUserIdle<5>);
}

Style::~Style()
{
    // RemoveController clears each entry that holds the controller, so one that drives several
    // keys is released at its first slot and the later tests find null. The callbacks go last,
    // after the key writes made here.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (mpIdleChores[slot - 1])
            RemoveController(mpIdleChores[slot - 1].get());
        if (mpGuideChores[slot - 1])
            RemoveController(mpGuideChores[slot - 1].get());
    }
    RemoveAllCallbacks();
}

void Style::RemoveAllCallbacks()
{
    // KeyCallbackTarget's release would do it as well; this names the set.
    GuardedKeyCallback::ReleaseGuard(static_cast<const KeyCallbackTarget*>(this));
}

// Maps a run-time slot to its template instance, such as slot 2 to OnIdle<2>. Adding and removing
// both take the method from here, so the two name the same callback.
Style::KeyMethod Style::SlotMethod(int slot, bool idle)
{
    static constexpr KeyMethod kIdles[] = {&Style::OnIdle<1>, &Style::OnIdle<2>, &Style::OnIdle<3>, &Style::OnIdle<4>,
                                           &Style::OnIdle<5>};
    static constexpr KeyMethod kGuides[] = {&Style::OnGuide<1>, &Style::OnGuide<2>, &Style::OnGuide<3>,
                                            &Style::OnGuide<4>, &Style::OnGuide<5>};
    return idle ? kIdles[slot - 1] : kGuides[slot - 1];
}

void Style::AddSlotCallback(int slot, bool idle)
{
    // One callback per key, however often a chore comes.
    RemoveSlotCallback(slot, idle);
    if (PropertySet* props = Props())
        props->AddKeyCallback(idle ? StyleKeys::IdleKey(slot) : StyleKeys::GuideKey(slot), this,
                              SlotMethod(slot, idle));
}

void Style::RemoveSlotCallback(int slot, bool idle)
{
    PropertySet* props = Props();
    if (!props)
        return;
    // A stack object that describes the callback to remove: the same target and method that
    // AddSlotCallback registered.
    Method1<Style, const String&> probe(this, SlotMethod(slot, idle));
    props->RemoveKeyCallback(idle ? StyleKeys::IdleKey(slot) : StyleKeys::GuideKey(slot), &probe);
}

template <int N>
void Style::OnIdle(const String& value)
{
    ProcessIdleVal(N, mGuideNames[N - 1], value);
}

template <int N>
void Style::OnGuide(const String& value)
{
    GuideChanged(N, value);
}

// An idle value may be the name of a user-idle key (see Resolve), so a change of one can alter
// what a slot stands for. The new value itself is not needed, as Reapply reads the keys again.
template <int N>
void Style::OnUserIdle(const String&)
{
    Reapply();
}

// Without persistent behaviour a new guide is just stored and counts from the next idle value on,
// so a chore has to set the guide before the idle. An unchanged name starts nothing anew.
void Style::GuideChanged(int slot, const String& value)
{
    if (value == mGuideNames[slot - 1])
        return;
    mGuideNames[slot - 1] = value;
    if (mPersistent)
        Reapply();
}

void Style::Reapply()
{
    PropertySet* props = Props();
    if (!props)
        return;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        String idle;
        props->GetKeyValue<String>(StyleKeys::IdleKey(slot), idle, 1);
        ProcessIdleVal(slot < kSlotCount ? slot : kSlotCount - 1, mGuideNames[slot - 1], idle);
    }
}

// Without persistent behaviour this switches the base idle alone: slot idles then start at the
// next change of their key and end in RemoveController.
void Style::OnIdlesOn(bool on)
{
    if (on) {
        if (mPersistent)
            Reapply();
        StartBaseIdle();
        return;
    }
    if (mPersistent)
        for (int slot = 1; slot <= kSlotCount; ++slot)
            StopSlot(slot);
    StopBaseIdle();
}

// Under manual control the key is left alone, so chores that come and go do not switch the idles.
void Style::SetIdlesOn(bool on)
{
    PropertySet* props = Props();
    if (props && !IsStyleIdleManualControl())
        props->SetKeyValue(Symbol(StyleKeys::kIdlesOn), on, true);
}

// Follows one step of indirection: "User Idle 1" as a value gives the string stored under that
// key, say "Happy(Arms Crossed)". That string is not looked up again. A value that names no string
// key comes back unchanged.
String Style::Resolve(const String& idle)
{
    PropertySet* props = Props();
    String named;
    if (props && !idle.empty() && props->GetKeyValue<String>(Symbol(idle), named, 1))
        return named;
    return idle;
}

// Asks for no guide, no class and no group. The last -1 stands where ProcessIdleVal passes the
// dialog run, so the request belongs to none.
void Style::StopSlot(int slot)
{
    if (mpAgent)
        ActingPaletteClass::SetActivePaletteClass(slot, mpAgent->GetName(), Handle<StyleGuide>(), nullptr, -1, -1);
}

void Style::StartBaseIdle()
{
    PropertySet* props = Props();
    // A base idle already held makes a second "on" do nothing, so two never stack up.
    if (mpBaseIdle || !props)
        return;
    AnimOrChore idle;
    if (!props->GetKeyValue<AnimOrChore>(Symbol(StyleKeys::kBaseIdle), idle, 1))
        return;
    const float t = MoodIdlePreferences::Read(StyleKeys::kBaseIdleTransitionTime, StyleKeys::kBaseIdleFadeIn);
    // mpAgent needs no test of its own here: props would be null without it.
    mpBaseIdle = ActingPaletteClass::PaletteClassStatus::TransitionIn(
        idle, -999, mpAgent->GetName(), Handle<StyleGuide>(), t, PlaybackController::eFadeLinear);
}

void Style::StopBaseIdle()
{
    if (!mpBaseIdle)
        return;
    // Both fades read the same preference key and differ in the fallback they pass, 0.5 in and 1.5
    // out.
    const float t = MoodIdlePreferences::Read(StyleKeys::kBaseIdleTransitionTime, StyleKeys::kBaseIdleFadeOut);
    mpBaseIdle->FadeOut(t, PlaybackController::eFadeLinear);
    // Letting go at once, while the fade may still run, allows the next StartBaseIdle to start a
    // new one.
    mpBaseIdle = nullptr;
}

void Style::ProcessIdleVal(int slot, const String& guide, const String& idle)
{
    // An empty guide name stops explicit animations and chores as well, not just moods.
    if (guide.empty() || !mpAgent)
        return;
    PropertySet* props = Props();
    // Stays false when the key is missing, so a missing key counts as off.
    bool on = false;
    if (!props || !props->GetKeyValue<bool>(Symbol(StyleKeys::kIdlesOn), on, 1) || !on)
        return;
    String value = Resolve(idle);
    const String& agentName = mpAgent->GetName();
    bool chore = false;
    // Tested before the guide is opened: an explicit file plays even if the style guide cannot be
    // loaded.
    if (StyleIdleValue::IsExplicitIdle(value, &chore)) {
        // Set by kind, not through SetName: the extension's letter case is free here.
        AnimOrChore explicitIdle;
        if (chore)
            explicitIdle.SetChore(Handle<Chore>(value));
        else
            explicitIdle.SetAnimation(Handle<Animation>(value));
        ActingPaletteClass::SetActiveIdle(slot, agentName, explicitIdle, CurrentRunId());
        return;
    }
    const String fileName = guide + ".style";
    HandleLock<StyleGuide> locked(fileName);
    StyleGuide* styleGuide = locked.GetObject();
    if (!styleGuide) {
        if (ConsoleBase* console = ActingConsole())
            *console << "Style::ProcessIdleVal"
                     << " Error, unable to open style guide: " << fileName.c_str() << "\n";
        return;
    }
    // "Happy(Arms Crossed)" looks for the class "Happy" and in it the group "Arms Crossed". An
    // unknown group warns and leaves -1, the same as naming none; an unknown mood is passed on as
    // a null class. The class pointer comes from the guide, which the lock holds until the request
    // is made.
    const StyleIdleValue split = StyleIdleValue::Split(value);
    ActingPaletteClass* paletteClass = styleGuide->FindPaletteClass(split.mMood);
    int groupId = -1;
    if (paletteClass && !split.mGroup.empty()) {
        if (ActingPaletteGroup* group = paletteClass->FindPaletteGroup(split.mGroup))
            groupId = group->miUniqueID;
        else if (ConsoleBase* console = ActingConsole())
            *console << "Warning, unable to find group: " << split.mGroup.c_str() << " during mood transition\n";
    }
    ActingPaletteClass::SetActivePaletteClass(slot, agentName, locked, paletteClass, groupId, CurrentRunId());
}

bool Style::AddAnimatedValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    return !value || AddAnimatedKey(controller, value->mName);
}

// A key that belongs to no slot is accepted and not recorded. A taken slot key refuses every
// further claim, the same controller's too.
bool Style::AddAnimatedKey(PlaybackController* controller, Symbol key)
{
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const bool idle = key == StyleKeys::IdleKey(slot);
        if (!idle && key != StyleKeys::GuideKey(slot))
            continue;
        Ptr<PlaybackController>& held = idle ? mpIdleChores[slot - 1] : mpGuideChores[slot - 1];
        if (held) {
            ConsolePrintf(2, nullptr,
                          "Style::AddAnimatedValue Warning, > 1 chore with style %s animation attempted "
                          "to play on agent: %s\n",
                          idle ? "idle" : "guide", mpAgent ? mpAgent->GetName().c_str() : "");
            return false;
        }
        held = Ptr<PlaybackController>(controller);
        PropertySet* props = Props();
        // Makes the key when the props lack it, so the chore has one to drive.
        if (props && !props->ExistKey(key, true))
            props->SetKeyValue(key, String(), true);
        if (idle)
            SetIdlesOn(true);
        // With persistent behaviour SetAgent has registered this callback already.
        if (!mPersistent)
            AddSlotCallback(slot, idle);
        return true;
    }
    return true;
}

void Style::RemoveController(PlaybackController* controller)
{
    // Free slots hold null too, so a null controller would match them all.
    if (!controller)
        return;
    PropertySet* props = Props();
    // Goes through all the slots, since one controller can hold an idle key, a guide key and keys
    // of several slots.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (mpIdleChores[slot - 1].get() == controller) {
            // Removed before the key is emptied below, so that the empty value does not come back
            // as a request. When a dialog run owns the status, the key keeps its value and the
            // idles stay on.
            if (!mPersistent)
                RemoveSlotCallback(slot, true);
            ActingPaletteClass::PaletteClassStatus* current =
                mpAgent ? ActingPaletteClass::FindCurrentStatus(slot, mpAgent->GetName()) : nullptr;
            // A status a dialog run owns is that run's to end.
            if (!current || current->mOwnerID == -1) {
                SetIdlesOn(false);
                if (!mPersistent && props)
                    props->SetKeyValue(StyleKeys::IdleKey(slot), String(), true);
                if (current)
                    StopSlot(slot);
            }
            mpIdleChores[slot - 1] = nullptr;
        }
        if (mpGuideChores[slot - 1].get() == controller) {
            if (!mPersistent) {
                // With the callback gone first, emptying the key does not reach GuideChanged, and
                // mGuideNames keeps the last guide.
                RemoveSlotCallback(slot, false);
                if (props)
                    props->SetKeyValue(StyleKeys::GuideKey(slot), String(), true);
            }
            mpGuideChores[slot - 1] = nullptr;
        }
    }
}

void Style::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(Symbol(StyleKeys::kIdlesOn), false, true);
    // Empty guides make ProcessIdleVal return early, so an agent with these defaults asks for no
    // slot idle.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        props.SetKeyValue(StyleKeys::IdleKey(slot), String(), true);
        props.SetKeyValue(StyleKeys::GuideKey(slot), String(), true);
    }
    props.SetKeyValue(Symbol(StyleKeys::kBaseIdle), AnimOrChore(), true);
    for (int index = 1; index <= kSlotCount; ++index)
        props.SetKeyValue(StyleKeys::UserIdleKey(index), String(), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eStyle), props);
}

MetaClassDescription* Style::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Style>::kTable;
    return description;
}
