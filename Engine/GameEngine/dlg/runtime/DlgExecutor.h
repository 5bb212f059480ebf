#pragma once

#include <vector>

#include "dlg/runtime/DlgInstances.h"

// Owns a set of running dialog instances and steps them. The dialog manager
// is one; node kinds that run nested chains hold others.
class DlgExecutor {
public:
    // Mode bits, and the transition flags they give.
    enum ModeBits : int { eModeJumpsAndStops = 1, eModeEvaluation = 2, eModeStops = 4 };
    enum TransitionFlags : int { eActOnJumps = 1, eActOnStops = 2, eActOnEvaluationStops = 4 };
    // Passes over one instance within one update before it is terminated.
    static constexpr int kPassLimit = 25;
    // Runs started within runs beyond this depth are refused.
    static constexpr int kMaxNesting = 64;

    DlgExecutor() = default;
    DlgExecutor(const DlgExecutor&) = delete;
    DlgExecutor& operator=(const DlgExecutor&) = delete;
    virtual ~DlgExecutor();

    virtual void StopInstance(int id, bool immediate, bool notify);
    virtual void OnDialogBegin(const Ptr<DlgInstance>&) {}
    virtual void OnDialogEnd(const Ptr<DlgInstance>&) {}
    // A veto asked before a run starts.
    virtual bool CanRunNodeInstance(const Ptr<DlgContext>&) { return true; }

    // The new instance's id, or UID::InvalidID() when nothing started.
    int RunDlg(const Ptr<DlgContext>& context, const DlgObjID& startId, bool stepNow);
    int RunDlgByName(const Ptr<DlgContext>& context, Symbol startName, bool stepNow);
    void Update();
    void StopAll();
    void StopAfterNodeCompletes(int id, bool flag);
    void Pause(int id);
    void Resume(int id);
    Ptr<DlgInstance> FindInstance(int id) const;
    void RetireInstance(int id);
    void Clear();

    int GetModeBits() const { return mModeBits; }
    void SetModeBits(int bits) { mModeBits = bits; }
    static int TransitionFlagsFor(int modeBits);
    int GetRunningCount() const { return int(mRunning.size()); }

private:
    // In the order they started: stepping never depends on where instances
    // happen to live. Instances started during an update join at the end
    // and are first stepped by the next update.
    std::vector<Ptr<DlgInstance>> mRunning;
    std::vector<int> mRetireQueue;
    int mModeBits = 0;
};
