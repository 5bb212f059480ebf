#pragma once

#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "dlg/conditions/DlgVisibilityConditions.h"

class DlgContext;
class DlgStatePropKeyOwner;

// The visibility part of every node and child instance: evaluates the
// object's visibility conditions (rule, dies-off, downstream, script) in a
// run and keeps the dies-off state, which lives in the run's instance
// properties under the object's dies-off key (so it is saved with games).
class DlgVisibilityConditionsOwnerInstance {
public:
    explicit DlgVisibilityConditionsOwnerInstance(DlgVisibilityConditions* conditions = nullptr)
        : mConditions(conditions)
    {
    }
    virtual ~DlgVisibilityConditionsOwnerInstance() = default;

    // Whether the object is visible to the run; visible once its conditions
    // are gone. A script condition runs each time this is asked.
    virtual bool Evaluate(const DlgStatePropKeyOwner* owner, DlgContext& context);
    // True here; node and child instances look down their chains.
    virtual bool EvaluateDownstreamVisibility() { return true; }

    bool HasDiedOffKey(const DlgStatePropKeyOwner* owner, DlgContext& context) const;
    // A missing key, or one of another type, reads as not died off.
    void LoadDiedOff(const DlgStatePropKeyOwner* owner, DlgContext& context);
    void StoreDiedOff(const DlgStatePropKeyOwner* owner, DlgContext& context);
    // The object ran in a live run: one that dies off is hidden from now on.
    void MarkExecuted(const DlgStatePropKeyOwner* owner, DlgContext& context);

    bool IsDiedOff() const { return mbDiedOff; }
    DlgVisibilityConditions* GetVisibilityConditions() const { return mConditions.get(); }
    void BindVisibilityConditions(DlgVisibilityConditions* conditions) { mConditions = conditions; }

    // The script condition as it runs: trimmed, and a bare expression made a
    // return statement. Empty when there is none.
    static String PrepareScriptCondition(const String& text);
    // Whether the script condition's results leave the object visible.
    static bool EvaluateScriptCondition(const String& text);

private:
    bool mbDiedOff = false;
    WeakPointer<DlgVisibilityConditions> mConditions;
};
