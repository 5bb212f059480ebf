#pragma once

#include <vector>

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "core/object/UID.h"
#include "dlg/runtime/DlgExecutor.h"
#include "shell/Periodic.h"

// The one executor of the game's node-graph dialogs, the source of their run
// ids, and a periodic object stepping them once a frame. It exists only
// while the node-graph system is on, from the engine's start-up to its
// shutdown.
class DlgManager : public DlgExecutor, public UID::Generator, public Periodic {
public:
    // A stop asked for while the instances were being stepped, carried out
    // once the step is over.
    struct StopCommand {
        int mInstanceID = 0;
        bool mbRetireNow = false;
        bool mbNotify = false;
        static const char* GetMetaTypeName() { return "DlgManager::StopCommand"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Null whenever the system is off.
    static DlgManager* Get() { return spManager; }
    // Makes the manager when the system is on and none exists: registers the
    // chain contexts and the node and child kinds.
    static void Initialize();
    // Ends every run, forgets the callbacks and the kinds, and destroys the
    // manager.
    static void Shutdown();

    // Called with the instance id as each live run begins and ends.
    static Callbacks& GetDialogBeginCallbacks();
    static Callbacks& GetDialogEndCallbacks();
    // Empties both and the run time's node script callbacks.
    static void ClearGlobals();

    // The saved dialog state every context without its own set writes to.
    static Handle<PropertySet> GetDlgStateProps();
    static void ClearDlgStateProps();

    // While the instances are stepped, queued until the step is over.
    void StopInstance(int id, bool retireNow, bool notify) override;
    void OnDialogBegin(const Ptr<DlgInstance>& instance) override;
    void OnDialogEnd(const Ptr<DlgInstance>& instance) override;
    // Every running instance stops, its end callbacks told (the threads
    // waiting on it wake), and exchanges forget their chore-agent remap (all
    // scenes removed, a saved game restored).
    void StopAllAndClearRemap();

    // The frame's step: the instances, then the stops asked for meanwhile.
    void Update() override;
    void PeriodicUpdate() { Update(); }

    bool IsInitialized() const { return mbInitialized; }
    bool IsUpdating() const { return mbUpdating; }
    const DCArray<StopCommand>& GetStopQueue() const { return mStopQueue; }

    // The exchange node instance whose line is being prepared, or -1.
    int mSpeakingContextID = -1;
    // Bit 1: endless alias chains allowed in line lookups.
    int mBehaviorFlags = 0;

private:
    DlgManager();
    ~DlgManager() override;

    static inline DlgManager* spManager = nullptr;

    bool mbInitialized = false;
    bool mbUpdating = false;
    DCArray<StopCommand> mStopQueue;
    // Update's copies, kept for their storage.
    std::vector<Ptr<DlgInstance>> mRunningCopy;
    std::vector<StopCommand> mStopCopy;
};
