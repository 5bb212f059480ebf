/*
 * Answers whether an object is visible in a run by testing its rule, dies-off state, downstream
 * chain and script in turn, where one refusal is enough to hide it. The dies-off flag is held here
 * and mirrored in the run's instance properties: MarkExecuted sets and stores it, and Evaluate
 * reads a stored value back before testing it. Both go through the key registered with the owner;
 * without a key or a property set the flag lasts as long as this instance.
 */
#include "dlg/runtime/DlgVisibilityConditionsOwnerInstance.h"

#include "dlg/conditions/DlgVisibilityConditions.h"
#include "dlg/runtime/DlgContext.h"
#include "dlg/runtime/DlgStatePropKeyOwner.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "propertyset/PropertySet.h"
#include "script/ScriptManager.h"

namespace {

// The key the object's dies-off state lives under; the empty Symbol when the
// object never registered one. An empty key is never read or written: every
// object without a key would share it.
Symbol DiedOffKey(const DlgStatePropKeyOwner* owner)
{
    return owner ? owner->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex) : Symbol::EmptySymbol;
}

} // namespace

bool DlgVisibilityConditionsOwnerInstance::HasDiedOffKey(const DlgStatePropKeyOwner* owner, DlgContext& context) const
{
    const Symbol key = DiedOffKey(owner);
    PropertySet* props = context.GetInstanceProps().get();
    return props && key != Symbol::EmptySymbol && props->ExistKey(key, true);
}

void DlgVisibilityConditionsOwnerInstance::LoadDiedOff(const DlgStatePropKeyOwner* owner, DlgContext& context)
{
    const Symbol key = DiedOffKey(owner);
    PropertySet* props = context.GetInstanceProps().get();
    // Returns with mbDiedOff untouched, so an object without a key keeps the flag MarkExecuted
    // gave this instance.
    if (!props || key == Symbol::EmptySymbol)
        return;
    const bool* stored = props->GetKeyValuePtr<bool>(key, true);
    mbDiedOff = stored && *stored;
}

void DlgVisibilityConditionsOwnerInstance::StoreDiedOff(const DlgStatePropKeyOwner* owner, DlgContext& context)
{
    const Symbol key = DiedOffKey(owner);
    PropertySet* props = context.GetInstanceProps().get();
    if (props && key != Symbol::EmptySymbol)
        props->SetKeyValue(key, mbDiedOff, true);
}

void DlgVisibilityConditionsOwnerInstance::MarkExecuted(const DlgStatePropKeyOwner* owner, DlgContext& context)
{
    DlgVisibilityConditions* conditions = mConditions.get();
    if (!conditions || !conditions->mbDiesOff)
        return;
    mbDiedOff = true;
    StoreDiedOff(owner, context);
}

String DlgVisibilityConditionsOwnerInstance::PrepareScriptCondition(const String& text)
{
    String script = text;
    script.Trim();
    // "x > 1" becomes "return x > 1" and a newline, while a text that holds "return " anywhere
    // runs as written.
    if (!script.empty() && !script.Contains("return "))
        script = String("return ") + script + "\n";
    return script;
}

bool DlgVisibilityConditionsOwnerInstance::EvaluateScriptCondition(const String& text)
{
    const String script = PrepareScriptCondition(text);
    if (script.empty())
        return true;
    bool failed = false;
    const DCArray<String> results = ScriptManager::ExecuteCommand(script, &failed);
    // An error's text is no answer: the object stays as visible as the
    // other conditions made it.
    if (failed)
        return true;
    // One "false" or "nil" among the results, in any letter case, hides the object. An empty
    // result list or another text such as "0" leaves it visible.
    for (int i = 0; i < results.GetSize(); ++i)
        if (results[i].IsEqualNoCase("false") || results[i].IsEqualNoCase("nil"))
            return false;
    return true;
}

bool DlgVisibilityConditionsOwnerInstance::Evaluate(const DlgStatePropKeyOwner* owner, DlgContext& context)
{
    DlgVisibilityConditions* conditions = mConditions.get();
    if (!conditions)
        return true;
    // The key is checked first because LoadDiedOff on a set without it would reset a flag already
    // held here.
    if (HasDiedOffKey(owner, context))
        LoadDiedOff(owner, context);
    bool result = true;
    if (conditions->mFlags.Test(DlgVisibilityConditions::eHasRule) && conditions->mpRule)
        result = DlgServicesSeam::Get().RuleTestConditions(*conditions->mpRule);
    if (conditions->mbDiesOff)
        result = result && !mbDiedOff;
    // The chain is walked just for an object still visible at this point; a mask of 0 asks for no
    // walk.
    if (conditions->mDownstreamVisCond.mNodeTypeFlags.mFlags != 0)
        result = result && EvaluateDownstreamVisibility();
    // The downstream test may have run the graph: the conditions may be gone.
    conditions = mConditions.get();
    // Not tied to result: the script runs even when an earlier test has hidden the object, and it
    // can only turn the answer to false.
    if (conditions && !conditions->mScriptVisCond.empty() && !EvaluateScriptCondition(conditions->mScriptVisCond))
        result = false;
    return result;
}
