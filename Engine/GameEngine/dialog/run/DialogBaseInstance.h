#pragma once

#include <new>
#include <string>

#include "animation/chores/Chore.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"
#include "dialog/run/DialogManager.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

// What the three element instances share, untyped: the run-time state store
// and the behaviour switches of the manager.
namespace dialog_instance_state {

// The nested set under `name` in "runtime_dialog_logic.prop"; null when
// there is no store, or (unless `create`) no set under the name. A set made
// here inherits from `defaults`. Never keep the pointer across a call that
// may make another element's state.
PropertySet* FindState(const String& name, const Handle<PropertySet>& defaults, bool create);
bool HasState(const String& name);
// Prunes what equals the defaults; the key goes when nothing is left.
void ReleaseState(const String& name);
// The handle when its set is in memory, else an empty one.
Handle<PropertySet> MadeOnly(const Handle<PropertySet>& handle);
int BehaviorFlags();
DialogInstance* FindRun(int runId);

} // namespace dialog_instance_state

// An element of a running classic dialog: the element, the key of its
// run-time state (its mUID unless named), the run it plays for and the
// priority its chores take; it asks its run for the element's background
// chore and gives it back. Main thread only.
template <class T>
class DialogBaseInstance {
public:
    DialogBaseInstance(const Ptr<T>& element, const String& name, int runId, int priority)
        : mpElement(element), mName(name), mRunId(runId), mPriority(priority)
    {
        if (mName.empty() && mpElement)
            mName = String::Format("%u", mpElement->mUID);
    }
    virtual ~DialogBaseInstance() { dialog_instance_state::ReleaseState(mName); }
    DialogBaseInstance(const DialogBaseInstance&) = delete;
    DialogBaseInstance& operator=(const DialogBaseInstance&) = delete;

    virtual void Pause() {}
    virtual void Resume() {}
    virtual MetaClassDescription* GetMetaClassDescription() { return ::GetMetaClassDescription<DialogBaseInstance>(); }
    virtual void* GetObjectAddress() { return this; }

    // Described for reflection only: runs never make instances through it.
    static const char* GetMetaTypeName()
    {
        static const std::string sName = std::string("DialogBaseInstance<") + T::GetMetaTypeName() + ">";
        return sName.c_str();
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &kLifecycle;
        return description;
    }

    bool HasRuntimeState() const { return dialog_instance_state::HasState(mName); }
    // The state set, made (inheriting the kind's defaults) when absent; null
    // without a store. Fetched afresh each time: see FindState.
    PropertySet* GetRuntimeState() { return dialog_instance_state::FindState(mName, DefaultProps(), true); }

    // True when this instance asked its run for the element's chore. Under
    // behaviour bit 4 it always asks; otherwise only when no one plays it.
    bool StartBackgroundChore()
    {
        if (mbBackgroundChoreStarted)
            return false;
        Chore* chore = nullptr;
        String choreName;
        if (!TakeChore(chore, choreName))
            return false;
        DialogInstance* run = dialog_instance_state::FindRun(mRunId);
        const bool always = dialog_instance_state::BehaviorFlags() & DialogManager::eBGChoreBehaviorVersion2;
        if (run && (always || !run->HasBGChore(choreName))) {
            run->AddBGChore(choreName, mPriority);
            mbOwnsBackgroundChore = true;
        }
        mbBackgroundChoreStarted = true;
        return true;
    }
    void StopBackgroundChore()
    {
        if (!mbOwnsBackgroundChore)
            return;
        Chore* chore = nullptr;
        String choreName;
        // By name: a chore unloaded meanwhile is still the run's to end.
        TakeChore(chore, choreName);
        DialogInstance* run = dialog_instance_state::FindRun(mRunId);
        if (run && !choreName.empty())
            run->RemoveBGChore(choreName);
        mbOwnsBackgroundChore = false;
    }
    // Hands the owned chore over; true when its run still exists.
    bool TakeBackgroundChore(String& choreName, DialogInstance*& run)
    {
        if (!mbOwnsBackgroundChore)
            return false;
        Chore* chore = nullptr;
        TakeChore(chore, choreName);
        run = dialog_instance_state::FindRun(mRunId);
        mbOwnsBackgroundChore = false;
        return run != nullptr;
    }

    const Ptr<T>& GetElement() const { return mpElement; }
    const String& GetInstanceName() const { return mName; }
    int GetRunId() const { return mRunId; }
    int GetPriority() const { return mPriority; }
    bool IsPaused() const { return mbPaused; }
    bool IsBackgroundChoreStarted() const { return mbBackgroundChoreStarted; }
    bool OwnsBackgroundChore() const { return mbOwnsBackgroundChore; }

protected:
    DialogBaseInstance() = default;

    // The kind's defaults when the dialog system has made them (never loaded
    // from a file here).
    Handle<PropertySet> DefaultProps() const
    {
        return mpElement ? dialog_instance_state::MadeOnly(mpElement->GetDefaultProps()) : Handle<PropertySet>();
    }
    // The element's own chore (never its parent's), loaded.
    bool TakeChore(Chore*& chore, String& choreName) const
    {
        if (!mpElement)
            return false;
        const Handle<Chore> handle = mpElement->GetBackgroundChore(false);
        choreName = handle.GetObjectName();
        chore = handle.GetObject();
        return chore != nullptr;
    }
    Ptr<T> mpElement;
    String mName;
    int mRunId = -1;
    bool mbBackgroundChoreStarted = false;
    bool mbPaused = false;
    int mPriority = 0;
    bool mbOwnsBackgroundChore = false;

private:
    static void* New()
    {
        void* memory = Heap::Alloc(sizeof(DialogBaseInstance));
        return memory ? new (memory) DialogBaseInstance() : nullptr;
    }
    static void Construct(void* address)
    {
        if (address)
            new (address) DialogBaseInstance();
    }
    // Element, name, run id, both flags, priority and ownership.
    static void CopyConstruct(void* address, const void* source)
    {
        if (!address)
            return;
        const auto* from = static_cast<const DialogBaseInstance*>(source);
        auto* to = new (address) DialogBaseInstance();
        to->mpElement = from->mpElement;
        to->mName = from->mName;
        to->mRunId = from->mRunId;
        to->mbBackgroundChoreStarted = from->mbBackgroundChoreStarted;
        to->mbPaused = from->mbPaused;
        to->mPriority = from->mPriority;
        to->mbOwnsBackgroundChore = from->mbOwnsBackgroundChore;
    }
    static void GetDynamicClassDescription(void** object, MetaClassDescription** description)
    {
        if (!object || !*object)
            return;
        auto* typed = static_cast<DialogBaseInstance*>(*object);
        *description = typed->GetMetaClassDescription();
        *object = typed->GetObjectAddress();
    }
    static constexpr MetaLifecycleTable kLifecycle = {
        &New,           &MetaLifecycle<DialogBaseInstance>::Delete,  &Construct,
        &CopyConstruct, &MetaLifecycle<DialogBaseInstance>::Destroy, &GetDynamicClassDescription};
};
