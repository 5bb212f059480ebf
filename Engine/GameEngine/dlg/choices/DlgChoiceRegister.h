#pragma once

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "core/text/Symbol.h"
// Whole, not declared: a Ptr counts only when its type is complete, and the
// arrays below hold counted references.
#include "dlg/choices/DlgChoiceInstance.h"
#include "resource/Ptr.h"

class DlgContext;
class DlgInstance;
class PropertySet;

// The choices a dialog instance offers, waiting in two registers kept in
// the run's shared transient set: per choices node (keyed by its id) the
// choice instances it filed. Once a frame, before the instances are
// stepped, a waiting choice whose conditions hold is taken: it becomes a
// jump through the node's visible pre-choice, the choice and the visible
// post-choice chains, and its node's choices are withdrawn.
namespace DlgChoiceRegister {

inline constexpr Symbol kActive{"dlg active instance choices"};
inline constexpr Symbol kPending{"dlg pending instance choices"};

using ChoiceArray = DCArray<Ptr<DlgChoiceInstance>>;

// The register, made when absent; null without a context or its set.
PropertySet* GetInstanceChoiceSet(DlgContext* context, Symbol registerKey);
// The node's array in the register, made when absent.
ChoiceArray* GetNodeChoiceArray(PropertySet& choices, Symbol nodeKey);
// Files the choice under its owner's node.
void AddActiveChoice(const Ptr<DlgChoiceInstance>& choice, Symbol registerKey);
// Releases the node's choices and removes its key.
void RemoveNodeChoices(PropertySet* choices, Symbol nodeKey);
void RemoveNodeChoicesFromRegister(DlgContext* context, Symbol nodeKey, Symbol registerKey);
// Every node's choices, then the register itself.
void RemoveAllChoices(DlgContext* context, Symbol registerKey);
// Both registers gone: the end of a dialog instance.
void ClearDialogChoices(DlgContext* context);
// Withdraws every waiting choice (the registers stay) and tells the
// choices-changed callbacks, even when there was none.
void CancelAllChoices(DlgContext* context);
// Every waiting choice, node by node in key order, each node's in order.
void CollectChoices(DlgContext* context, ChoiceArray& out);
// The frame's selection step for the dialog instance.
void UpdateInstanceChoices(DlgInstance& instance);

// Called with the dialog instance id (an int): when a choices node filed a
// choice with an input condition, and when choices were withdrawn.
Callbacks& GetChoicesAvailableCallbacks();
Callbacks& GetChoicesChangedCallbacks();
void CallChoicesAvailable(int instanceId);
void CallChoicesChanged(int instanceId);
// Empties both callback lists.
void ClearCallbacks();

} // namespace DlgChoiceRegister
