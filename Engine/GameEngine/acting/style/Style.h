#pragma once

#include "containers/Callbacks.h"
#include "core/text/String.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class AnimationValueInterfaceBase;
class MetaClassDescription;
class PlaybackController;

// An agent's style idles ("module_style.prop"): "Style Idles On" switches
// them, "Style Base Idle" loops under everything, and five guide/idle key
// pairs ask the mood idles' run time for a mood (and group) of a style guide
// or for an explicit animation or chore. Chores that drive a slot key own it
// while they play. Object data of the agent's root node under the empty name.
// Main thread only.
class Style : public KeyCallbackTarget {
public:
    static constexpr int kSlotCount = 5;

    Style() = default;
    // Frees the chore slots and lets go of the callbacks and controllers.
    ~Style();
    Style(const Style&) = delete;
    Style& operator=(const Style&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_style.prop" with every key and its default.
    static void CreateModuleProps();
    // Follows "Style Idles On" (and, with persistent behaviour, every slot
    // and user-idle key). Starts nothing: the keys' present values wait for a change.
    void SetAgent(const Ptr<Agent>& agent);
    static Style* GetStyle(const Agent& agent);

    // The two process-wide switches; manual control on turns persistent
    // behaviour on as well. Persistent behaviour is read when an agent attaches.
    static void SetIdleUsePersistentBehavior(bool on);
    static void SetIdleManualControl(bool on);
    static bool IsIdleUsePersistentBehavior();

    // A value of a chore the animation manager applies to the agent; false
    // when another chore already drives the slot key it names.
    bool AddAnimatedValue(PlaybackController* controller, AnimationValueInterfaceBase* value);
    bool AddAnimatedKey(PlaybackController* controller, Symbol key);
    // The controller's values leave the agent: the chore slots it held are freed.
    void RemoveController(PlaybackController* controller);

    // The request of slot 1 to 5 for the idle value under guide `guide`.
    void ProcessIdleVal(int slot, const String& guide, const String& idle);

    const String& GetGuideName(int slot) const { return mGuideNames[slot - 1]; }
    PlaybackController* GetBaseIdleController() const { return mpBaseIdle.get(); }

    static const char* GetMetaTypeName() { return "Style"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    using KeyMethod = void (Style::*)(const String&);
    // The callback of slot n's idle key, or of its guide key.
    static KeyMethod SlotMethod(int slot, bool idle);
    template <int N>
    void OnIdle(const String& value);
    template <int N>
    void OnGuide(const String& value);
    template <int N>
    void OnUserIdle(const String& value);
    void OnIdlesOn(bool on);

    void GuideChanged(int slot, const String& value);
    void Reapply();
    void StopSlot(int slot);
    void StartBaseIdle();
    void StopBaseIdle();
    void SetIdlesOn(bool on);
    String Resolve(const String& idle);
    PropertySet* Props() const;

    // The slot callbacks of slot n (1 to 5); `idle` picks the idle key's, else the guide key's.
    void AddSlotCallback(int slot, bool idle);
    void RemoveSlotCallback(int slot, bool idle);
    void RemoveAllCallbacks();

    Ptr<Agent> mpAgent;
    bool mPersistent = false;
    Ptr<PlaybackController> mpBaseIdle;
    String mGuideNames[kSlotCount];
    Ptr<PlaybackController> mpIdleChores[kSlotCount];
    Ptr<PlaybackController> mpGuideChores[kSlotCount];
};
