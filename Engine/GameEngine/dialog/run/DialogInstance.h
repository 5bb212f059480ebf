#pragma once

#include <cstdint>
#include <map>

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/FunctionBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class DialogBranchInstance;
class DialogDialogInstance;
class DialogExchange;
class DialogItem;
class DialogItemInstance;
class DialogManager;
class DialogResource;
class PlaybackController;
class Z6Texture;

// One run of the classic dialog manager: an interactive dialog of a resource
// (continued later, maybe, with other dialogs of the same resource) or one
// solo item of it. It owns the element instances that play (one per dialog
// name used, or the solo item's) and the background chores they start,
// forwards the scripts' choice queries to the branch offering choices, and
// tells its waiters when it stops. The manager creates, steps and deletes
// runs. Main thread only.
class DialogInstance {
public:
    // The run id as controllers and element state carry it.
    struct InstanceID {
        int mID = -1;
        static const char* GetMetaTypeName() { return "DialogInstance::InstanceID"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Held by every entry into the run's element code (its start, its step,
    // a choice taken, the end of an exchange): the element code calls
    // scripts, which may drop runs (kept alive until the entry is over) or
    // set the branch of this run (which waits for the outermost entry to
    // end, so that no branch or item instance is deleted under its own
    // call). Null holds nothing.
    class Step {
    public:
        explicit Step(DialogInstance* run);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        DialogInstance* mpRun;
        DialogManager* mpManager;
    };

    // One background chore and the priorities of the element instances that
    // asked for it, the newest on top.
    struct BGChoreState {
        DCArray<int> mPriorityStack;
        Ptr<PlaybackController> mChorePBC;
        static const char* GetMetaTypeName() { return "DialogInstance::BGChoreState"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Called with the run id when a branch of this run offers choices.
    using NewChoiceNotifier = void (*)(int runId);

    // Locks the resource while the run lives.
    DialogInstance(const Handle<DialogResource>& resource, NewChoiceNotifier notifier);
    // Releases the moods the run owns, ends its background chores (one
    // "Removing BG Chore: " line each), deletes its element instances and
    // unlocks the resource.
    ~DialogInstance();
    DialogInstance(const DialogInstance&) = delete;
    DialogInstance& operator=(const DialogInstance&) = delete;

    // Starts (or, on a continue, goes on with) the named dialog; an empty
    // branch is the dialog's start branch.
    void RunDialog(const String& dialogName, const String& branchName);
    void RunSoloItem(const String& itemName);
    // Points the named dialog's branch stack at the branch, creating the
    // dialog instance when needed; nothing is begun. Asked while the run's
    // element code is on the stack, it is done once that is over.
    void SetActiveBranch(const String& dialogName, const String& branchName);
    // Tells every stop callback (the waiting script threads) and marks the
    // run finished; the manager deletes it at its next update.
    void Stop();
    // The frame's step of the element instance that plays; stops the run
    // once it is finished.
    void Update();
    // The exchange on show ended (a timed text has shown its lines).
    void EndCurrentExchange();
    // Asks the current item instance, when there is one, to go on to its
    // next line.
    void AdvanceCurrentLine();
    void NotifyNewChoice();
    // The active dialog, or the solo item, pauses: its background chores
    // stop and the exchange's chore holds; Resume plays them on.
    void Pause();
    void Resume();

    DialogDialogInstance* GetActiveDialogInstance() const;
    DialogDialogInstance* FindDialogInstanceByName(const String& dialogName) const;
    DialogItemInstance* GetCurrentItemInstance() const;
    DialogItemInstance* GetSoloItemInstance() const { return mpSoloItemInstance; }
    // The branch on top of the active dialog's stack, or null.
    DialogBranchInstance* GetTopBranchInstance() const;
    const String& GetActiveDialogName() const { return mActiveDialogName; }
    int GetDialogInstanceCount() const { return int(mDialogInstances.size()); }

    // The choices of the branch on top of the active dialog; without one,
    // 0, empty texts, an empty handle, the empty Symbol, and no selection.
    int GetNumChoices() const;
    String GetChoiceDispText(int index) const;
    String GetChoiceFirstLine(int index) const;
    String GetChoiceName(int index) const;
    Handle<Z6Texture> GetChoiceTexture(int index) const;
    Symbol GetChoiceUserdata(int index) const;
    void SelectChoice(int index);

    bool IsEndNotified() const { return mbEndNotification; }
    void SetEndNotification(bool notify) { mbEndNotification = notify; }
    bool IsFinished() const { return mbFinished; }

    // The run's background chores, asked for by its element instances.
    bool HasBGChore(const String& choreName) const;
    void AddBGChore(const String& choreName, int priority);
    void RemoveBGChore(const String& choreName);
    void RemoveAllBGChores();
    const Map<String, BGChoreState>& GetBGChores() const { return mBGChores; }

    // The waiters' callbacks (owned unless marked otherwise), called with
    // the run id.
    Callbacks& GetStopCallbacks() { return mStopCallbacks; }

    const Handle<DialogResource>& GetResource() const { return mhResource; }
    int GetID() const { return mID.mID; }
    void SetID(int id) { mID.mID = id; }

    // ---- what the scripts ask of the playing element instances
    // (DialogInstanceScriptQueries.cpp); none without them ----
    // The item being played: the solo item's, else the current item's.
    Ptr<DialogItem> GetPlayingItem() const;
    Ptr<DialogItem> GetSoloItem() const;
    // The exchange at that item's current exchange index.
    Ptr<DialogExchange> GetPlayingExchange() const;
    Ptr<DialogExchange> GetSoloItemExchange() const;
    Ptr<PlaybackController> GetCurrentItemController() const;
    bool IsPlayingLine() const;
    // Stores the branch as the jump target of the top branch of the active
    // dialog, taken at its next update; false when there is no such branch.
    bool SetJumpTarget(const String& branchName);

private:
    int LookUpRunId() const;
    // The element instances (dialog/run/DialogInstanceElements.cpp). Each
    // answers null where no element instance can be made.
    DialogDialogInstance* CreateDialogInstance(const String& dialogName, const String& branchName);
    void BeginDialogInstance(DialogDialogInstance* instance);
    void SetDialogInstanceBranch(DialogDialogInstance* instance, const String& branchName);
    // True once the dialog instance is finished.
    bool UpdateDialogInstance(DialogDialogInstance* instance);
    void DeleteDialogInstances();
    DialogItemInstance* CreateSoloItemInstance(const String& itemName);
    void PlaySoloItemInstance();
    bool UpdateSoloItemInstance(DialogItemInstance* instance);
    void DeleteSoloItemInstance();
    void EndItemInstanceExchange(DialogItemInstance* instance);
    bool DialogInstanceHasName(const DialogDialogInstance* instance, const String& dialogName) const;

    void ApplyActiveBranch(const String& dialogName, const String& branchName);

    // Entries into the element code on the stack (Step), and the branches
    // set meanwhile, in the order asked.
    int mStepDepth = 0;
    struct BranchRequest {
        String mDialogName;
        String mBranchName;
    };
    DCArray<BranchRequest> mBranchRequests;
    bool mbEndNotification = true;
    bool mbFinished = false;
    Handle<DialogResource> mhResource;
    NewChoiceNotifier mpNewChoiceNotifier = nullptr;
    Callbacks mStopCallbacks;
    std::map<String, DialogDialogInstance*> mDialogInstances;
    String mActiveDialogName;
    DialogItemInstance* mpSoloItemInstance = nullptr;
    InstanceID mID;
    Map<String, BGChoreState> mBGChores;
};
