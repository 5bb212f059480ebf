/*
 * Starts a node's script text as a thread, or puts it among the post-exit calls. Update does this
 * in its first step and, for a blocking node, polls the thread in later steps until it is dead.
 */
#include "dlg/nodes/DlgNodeInstanceScript.h"

#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

// Defined here because the header only declares ScriptObject, and releasing the thread needs the
// full type.
DlgNodeInstanceScript::~DlgNodeInstanceScript() = default;

void DlgNodeInstanceScript::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitScript(Ptr<DlgNodeInstance>(this));
}

int DlgNodeInstanceScript::Update()
{
    if (int result = 0; !GatedLiveStep(result))
        return result;
    if (GetState() == kNew) {
        CountExecution();
        auto* node = dynamic_cast<DlgNodeScript*>(GetNode().get());
        if (!node)
            return eCompleted;
        if (!mpThread && !node->mScriptText.empty()) {
            if (node->mbExecuteOnInstanceRetire)
                AddPostExitScriptCall(node->mScriptText);
            else
                mpThread = ScriptManager::StartThreadFromText(node->mScriptText);
        }
        // A blocking node without a thread, because its text is empty or deferred, completes in
        // the next step.
        return node->mbBlocking ? eKeepsControl : eCompleted;
    }
    if (GetState() == eKeepsControl) {
        if (!mpThread || mpThread->GetRunState() == ScriptObject::eDead) {
            mpThread.reset();
            return eCompleted;
        }
    }
    return GetState();
}
