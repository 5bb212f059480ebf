/*
 * Resolves a script argument to a controller and puts the calling script thread to sleep on one. A
 * controller's own script object gives its pointer directly, while a handle object is first
 * checked by the type in its record and only then asked for its resource. The pointer handed back
 * carries no count, so a caller that clears the stack and then sleeps takes its own first, as
 * ControllerWait does with a Ptr.
 */
#include "animation/controllers/PlaybackController.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"
#include "resource/HandleObjectInfo.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

PlaybackController* GetControllerFromLuaArg(lua_State* L, int index)
{
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, false);
    if (!object || object->GetKind() != ScriptObject::eKindObject || !object->GetObject())
        return nullptr;
    MetaClassDescription* type = object->GetObjectDescription();
    if (type == GetMetaClassDescription<PlaybackController>())
        return static_cast<PlaybackController*>(object->GetObject());
    if (type == GetMetaClassDescription<HandleObjectInfo>()) {
        auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
        // The record's type is compared before GetObject, so a handle of another type is reported
        // without its resource being loaded.
        if (record->mpObjectDescription != GetMetaClassDescription<PlaybackController>()) {
            ScriptObject::ReportWrongType();
            return nullptr;
        }
        return static_cast<PlaybackController*>(HandleBase(record).GetObject());
    }
    return nullptr;
}

int SleepOnControllerAndYield(const ScriptFunctionFrame& frame, PlaybackController* controller)
{
    // Called outside a thread the work goes on and the caller with it.
    if (!controller || !frame.CanWait())
        return frame.Return();
    // The sleeping thread counts the controller until its end wakes it.
    ScriptManager::SleepOnController(ScriptFunctionFrame::CurrentThread(), controller);
    return frame.Yield();
}
